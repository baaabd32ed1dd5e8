orvanta_benchmark(tiles_bench tiles_bench.cpp)
