# Height tiles, the tile cache, the material library and the landscape's tile serving.
orvanta_engine_test(tile_tests
  height_data_test.cpp
  tile_cache_test.cpp
  material_library_test.cpp
  tile_serving_test.cpp
)
