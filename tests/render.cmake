# The terrain renderer and scene viewer (OpenGL; run under Xvfb).
find_package(Qt6 REQUIRED COMPONENTS Gui)

# A landscape built as the window builds it; also used by bench/render.cmake.
add_library(orvanta_render_scene STATIC ${CMAKE_CURRENT_LIST_DIR}/render_scene_setup.cpp)
target_include_directories(orvanta_render_scene PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orvanta_render_scene PUBLIC orvanta_gl orvanta_appcore)
