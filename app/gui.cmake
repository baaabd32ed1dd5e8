# The Qt program: the main window, the progress dialog and our stand-ins for the
# platform's key state, tick count, asynchronous timer and yielding. The window
# code is a library so that the GUI tests and benchmarks drive the same code.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)

add_library(orvanta_gui STATIC
  async_timer.cpp async_timer.h
  dlgKestrinU.cpp dlgKestrinU.h
  dlgKestrinU_panel.cpp
  dlgKestrinU_view.cpp
  dlgProgressU.cpp dlgProgressU.h
  error_report.cpp error_report.h
  gauge.cpp gauge.h
  key_state.cpp key_state.h
  picture_loader.cpp picture_loader.h
  radio_group.cpp radio_group.h
  spin_edit.cpp spin_edit.h
  tick_count.cpp tick_count.h
  ui_yield.cpp ui_yield.h
)
set_target_properties(orvanta_gui PROPERTIES AUTOMOC ON)
target_include_directories(orvanta_gui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orvanta_gui PUBLIC orvanta_appcore orvanta_gl Qt6::Core Qt6::Gui Qt6::Widgets)

add_executable(orvanta main.cpp)
target_link_libraries(orvanta PRIVATE orvanta_gui)
