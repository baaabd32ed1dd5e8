# The JPEG loader and the texture images.
orvanta_engine_test(image_tests
  jpeg_loader_test.cpp
  texture_images_test.cpp
  periodic_noise_test.cpp
)
target_link_libraries(image_tests PRIVATE orvanta_texturegen)

# Writes tests/data/jpeg (committed); run by hand when the corpus changes.
add_executable(make-jpeg-corpus fuzz/make_jpeg_corpus.cpp)
target_link_libraries(make-jpeg-corpus PRIVATE orvanta_texturegen)

# libFuzzer comes with clang only; the fuzzer is run by hand, never by ctest.
# The loader is compiled into it so that its branches guide the fuzzer.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(jpeg_loader_fuzz fuzz/jpeg_loader_fuzz.cpp ${PROJECT_SOURCE_DIR}/landscape/jpeg_loader.cpp)
  target_compile_options(jpeg_loader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(jpeg_loader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(jpeg_loader_fuzz PRIVATE orvanta_platform JPEG::JPEG)
endif()
