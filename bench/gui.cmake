# The default build through the main window's "Apply": rate-limited yielding
# against no yielding.
add_executable(gui_build_bench gui_build_bench.cpp)
target_link_libraries(gui_build_bench PRIVATE orvanta_gui benchmark::benchmark)
target_compile_definitions(gui_build_bench PRIVATE ORVANTA_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
