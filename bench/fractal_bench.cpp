// The exact diamond-square fill against a plain single-precision one of the same
// size (no extended precision, no fixed draw order) and one read-and-write pass
// over the map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"

namespace {

void BM_ComputeHeights(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  platform::TGLTerrainRenderer renderer;
  landscape::tGLFractalHDS l;
  l.SetTerrainRenderer(&renderer);
  l.SetDepth(depth);
  l.SetAmplitude(60);
  for (auto _ : state) {
    // ResetHeights runs with the timer paused, so each iteration times only ComputeHeights on a
    // fresh map.
    state.PauseTiming();
    l.ResetHeights();
    state.ResumeTiming();
    l.ComputeHeights();
    benchmark::DoNotOptimize(l.HeightMap.Data());
  }
}
// Depths 10 and 12, matching the plain fill's 1 << 10 and 1 << 12 sides below.
BENCHMARK(BM_ComputeHeights)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

// A textbook diamond-square over a row-major float grid.
void PlainDiamondSquare(std::vector<float>& h, int n, float amp, float roughness) {
  const int side = n + 1;
  // A fixed seed, so every call draws the same sequence and fills the same map.
  std::uint32_t s = 4;
  auto rnd = [&s] {
    // A 32-bit linear congruential step: the multiply wraps modulo 2^32, and the result is scaled
    // by 2^-32 to a fraction.
    s = s * 134775813u + 1u;
    return static_cast<float>(s) * (1.0f / 4294967296.0f);
  };
  auto at = [&](int x, int y) -> float& { return h[static_cast<std::size_t>(y) * side + x]; };
  // The four corners start at 0; the grid side n must be a power of two for the halving steps to
  // land on whole cells.
  at(0, 0) = at(n, 0) = at(0, n) = at(n, n) = 0;
  for (int step = n; step > 1; step /= 2) {
    const int half = step / 2;
    // Amplitude shrinks before each level: 7680 × 0.4 gives 3072 at the first level, then 1228.8,
    // and so on.
    amp *= roughness;
    for (int y = half; y < n; y += step)
      for (int x = half; x < n; x += step)
        at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) + at(x + half, y + half)) *
                       0.25f +
                   (rnd() * 2 - 1) * amp * 1.4f;
    for (int y = 0; y <= n; y += half)
      for (int x = (y / half) % 2 == 0 ? half : 0; x <= n; x += step) {
        float sum = 0;
        int count = 0;
        // Border points have only three neighbours inside the grid, so the sum is divided by count
        // rather than 4.
        if (x >= half) { sum += at(x - half, y); ++count; }
        if (x + half <= n) { sum += at(x + half, y); ++count; }
        if (y >= half) { sum += at(x, y - half); ++count; }
        if (y + half <= n) { sum += at(x, y + half); ++count; }
        at(x, y) = sum / count + (rnd() * 2 - 1) * amp;
      }
  }
}

void BM_PlainDiamondSquare(benchmark::State& state) {
  const int n = 1 << state.range(0);
  // For range 10: n = 1024, a 1025 × 1025 grid.
  std::vector<float> h(static_cast<std::size_t>(n + 1) * (n + 1));
  for (auto _ : state) {
    PlainDiamondSquare(h, n, 128 * 60, 0.4f);
    benchmark::DoNotOptimize(h.data());
  }
}
BENCHMARK(BM_PlainDiamondSquare)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_MapReadWritePass(benchmark::State& state) {
  const int n = 1 << state.range(0);
  landscape::tMapOfSingle map;
  map.Resize(n + 1);
  for (auto _ : state) {
    for (int x = 0; x <= n; ++x) {
      float* column = map[x];
      // One multiply-add per cell, so the time is mostly the cost of walking the map's memory.
      for (int y = 0; y <= n; ++y) column[y] = column[y] * 0.5f + 1.0f;
    }
    benchmark::DoNotOptimize(map.Data());
  }
}
BENCHMARK(BM_MapReadWritePass)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
