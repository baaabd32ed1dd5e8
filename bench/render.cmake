# The terrain renderer: frames per second and triangles per frame, drawn
# offscreen (needs an X server, e.g. xvfb-run). orvanta_render_scene comes from
# tests/render.cmake.
orvanta_benchmark(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(render_bench PRIVATE orvanta_render_scene)

# Writes a frame of a landscape as a PNG, for looking at.
add_executable(render-screenshot ${CMAKE_CURRENT_LIST_DIR}/render_screenshot.cpp)
target_link_libraries(render-screenshot PRIVATE orvanta_render_scene)
target_compile_definitions(render-screenshot PRIVATE ORVANTA_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
