# GUI tests: QTest programs that drive the real windows. scripts/test runs them
# under Xvfb with the xcb platform.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

add_library(orvanta_gui_test_support STATIC gui_test_support.cpp gui_test_support.h)
target_link_libraries(orvanta_gui_test_support PUBLIC orvanta_gui Qt6::Test)
target_compile_definitions(orvanta_gui_test_support PRIVATE ORVANTA_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")

function(orvanta_gui_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE orvanta_gui_test_support)
  target_compile_definitions(${name} PRIVATE ORVANTA_GEN_PATH="$<TARGET_FILE:orvanta-gen>")
  add_dependencies(${name} orvanta-gen)
  add_test(NAME ${name} COMMAND ${name})
  # Tests share one X display: one at a time, so window activation is not stolen.
  set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT 600 RESOURCE_LOCK x_display)
endfunction()

orvanta_gui_test(gui_panel_test gui_panel_test.cpp)
orvanta_gui_test(gui_apply_test gui_apply_test.cpp)
orvanta_gui_test(gui_flight_test gui_flight_test.cpp)
orvanta_gui_test(gui_platform_test gui_platform_test.cpp)
