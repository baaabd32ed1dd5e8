# Normals, light map, texture creation, land-cover schemes and the texture export.
orvanta_engine_test(shading_tests
  normals_test.cpp
  light_map_test.cpp
  texture_creation_test.cpp
  land_cover_schemes_test.cpp
  shading_pipeline_test.cpp
  shading_equivalence_test.cpp
  shading_reference.cpp
)
target_link_libraries(shading_tests PRIVATE orvanta_texturegen)
