# The terrain renderer and scene viewer (OpenGL; run under Xvfb).
find_package(Qt6 REQUIRED COMPONENTS Gui)

# A landscape built as the window builds it; also used by bench/render.cmake.
add_library(orvanta_render_scene STATIC ${CMAKE_CURRENT_LIST_DIR}/render_scene_setup.cpp)
target_include_directories(orvanta_render_scene PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orvanta_render_scene PUBLIC orvanta_gl orvanta_appcore)

# Under Xvfb with the xcb platform (scripts/test); not an engine test.
add_executable(render_tests
  render_field_test.cpp
  render_lod_test.cpp
  render_gl_test.cpp
  render_test_main.cpp
)
target_link_libraries(render_tests PRIVATE orvanta_render_scene GTest::gtest)
target_compile_definitions(render_tests PRIVATE ORVANTA_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
add_test(NAME render_tests COMMAND render_tests)
set_tests_properties(render_tests PROPERTIES LABELS render)
