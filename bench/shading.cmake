# The whole default build (depth 7 and 10) and the shading steps one by one.
orvanta_benchmark(shading_bench shading_bench.cpp)
