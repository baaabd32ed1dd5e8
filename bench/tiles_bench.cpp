// Serving height tiles of a depth-10 landscape (MapSize 1024, TileSize 32, so
// 32 x 32 tiles of 33 x 33 16-bit heights): preparing every tile, against a
// renderer-like sweep that asks for the same tiles again and finds them cached.
#include <benchmark/benchmark.h>

#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"
#include "platform/terrain_renderer.h"

namespace {

constexpr int kWholePlane = 2147483646;

// A depth-10 fractal landscape linked to its renderer, built once.
struct Depth10 {
  platform::TGLMaterialLibrary library;
  platform::TGLTerrainRenderer renderer;
  landscape::tGLFractalHDS landscape;

  Depth10() {
    renderer.MaterialLibrary = &library;
    landscape.SetTerrainRenderer(&renderer);
    landscape.SetDepth(10);
    landscape.Name = "Landscape";
    landscape.ResetHeights();
    landscape.ComputeHeights();
  }
  int TilesPerSide() const { return landscape.MapSize / renderer.TileSize(); }
  // Asks for the tiles of columns and rows first .. first + count - 1, as the renderer does.
  void Sweep(int first, int count) {
    const int t = renderer.TileSize();
    for (int j = first; j < first + count; ++j)
      for (int i = first; i < first + count; ++i) benchmark::DoNotOptimize(renderer.RequestTile(i * t, j * t));
  }
};

Depth10& Shared() {
  static Depth10 world;
  return world;
}

// Every tile of the map prepared from the heights: the cache is emptied between rounds.
void BM_PrepareEveryTile(benchmark::State& state) {
  Depth10& w = Shared();
  const int n = w.TilesPerSide();
  for (auto _ : state) {
    w.Sweep(0, n);
    state.PauseTiming();
    w.renderer.ReleaseAllTiles();
    w.landscape.MarkDirty(-kWholePlane, -kWholePlane, kWholePlane, kWholePlane);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n * n);
  state.counters["tiles"] = n * n;
}
BENCHMARK(BM_PrepareEveryTile)->Unit(benchmark::kMillisecond);

// The view the renderer draws, frame after frame: the same tiles requested and
// released again. The window is state.range(0) tiles per side; 24 x 24 tiles of
// 2178 bytes stay within the 2 MiB budget and are all answered from the cache.
// The whole map (32 x 32 tiles, 2.2 MB with their shared edges) does not fit:
// each frame's releases drop the tiles the next frame asks for first, so that
// sweep prepares every tile again and shows what the budget costs.
void BM_CachedSweep(benchmark::State& state) {
  Depth10& w = Shared();
  const int side = static_cast<int>(state.range(0));
  w.landscape.MarkDirty(-kWholePlane, -kWholePlane, kWholePlane, kWholePlane);
  w.Sweep(4, side);
  w.renderer.ReleaseAllTiles();
  for (auto _ : state) {
    w.Sweep(4, side);
    w.renderer.ReleaseAllTiles();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
  state.counters["cached"] = static_cast<double>(w.landscape.CachedTileCount());
  state.counters["pool_bytes"] = static_cast<double>(w.landscape.PoolBytes());
}
BENCHMARK(BM_CachedSweep)->Arg(8)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
