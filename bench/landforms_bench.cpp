// The landform steps (island, river erosion, slope limit, the drainage map)
// on landscapes of depth 9 to 12 built from the panel's defaults, each step
// from the heights the pipeline hands it: the generated heights after rain,
// life and sea erosion, restored before each iteration (not timed). The steps
// use both cores, so the time is the wall-clock time they add to a build.
// River erosion runs at position 6 and the default age, the slope limit at 5;
// "RiversAndSlopes" is both, one after the other, as a build runs them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "app/core/landscape_build.h"
#include "app/core/parameter_copy.h"
#include "landscape/flow_routing.h"
#include "landscape/rzGLRandomHDS.h"

namespace {

using landscape::tGLCustomRandomHDS;

struct ErodedLandscape {
  app::StandaloneLandscape built;
  landscape::tGLFractalHDS& landscape = built.Landscape;
  std::vector<float> input;  // the heights the landform steps start from

  explicit ErodedLandscape(int depth) {
    app::PanelSettings settings;
    settings.Depth = depth;
    settings.Island = 5;
    settings.RiverErosion = 6;
    settings.SlopeLimit = 5;
    settings.Rivers = true;
    app::PrepareLandscape(landscape, built.Renderer, settings, nullptr, {});
    landscape.ResetHeights();
    landscape.ComputeHeights();
    landscape.ErodeByRain();
    landscape.ErodeByLife();
    landscape.ErodeBySea();
    input.assign(landscape.HeightMap.Data(), landscape.HeightMap.Data() + Cells());
  }
  std::size_t Cells() const {
    return static_cast<std::size_t>(landscape.HeightMap.Side()) * landscape.HeightMap.Side();
  }
  void Restore() { std::copy(input.begin(), input.end(), landscape.HeightMap.Data()); }
};

// One landscape at a time: a depth-12 one holds over a gigabyte.
ErodedLandscape& At(int depth) {
  static std::unique_ptr<ErodedLandscape> shared;
  if (!shared || shared->landscape.Depth() != depth) {
    shared.reset();
    shared = std::make_unique<ErodedLandscape>(depth);
  }
  return *shared;
}

template <typename Work>
void Timed(benchmark::State& state, Work&& work) {
  ErodedLandscape& d = At(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    d.Restore();
    const auto start = std::chrono::steady_clock::now();
    work(d.landscape);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(d.landscape.HeightMap.Data());
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

void BM_Island(benchmark::State& state) { Timed(state, [](tGLCustomRandomHDS& l) { l.MakeIsland(); }); }
void BM_RiverErosion(benchmark::State& state) { Timed(state, [](tGLCustomRandomHDS& l) { l.ErodeByRivers(); }); }
void BM_SlopeLimit(benchmark::State& state) { Timed(state, [](tGLCustomRandomHDS& l) { l.LimitSlopes(); }); }
void BM_RiversAndSlopes(benchmark::State& state) {
  Timed(state, [](tGLCustomRandomHDS& l) {
    l.ErodeByRivers();
    l.LimitSlopes();
  });
}
void BM_Drainage(benchmark::State& state) { Timed(state, [](tGLCustomRandomHDS& l) { l.ComputeDrainage(); }); }

// The parts of one river-erosion step on the depth-10 heights.
void BM_FillDepressions(benchmark::State& state) {
  Timed(state, [](tGLCustomRandomHDS& l) {
    const landscape::FlowGrid grid = landscape::FlowGridOf(l.MapSize, l.Cyclic());
    const auto outlets = landscape::FindOutlets(grid, l.HeightMap.Data(), l.Sea, l.SeaElevation);
    landscape::FillDepressions(grid, l.HeightMap.Data(), outlets.data());
  });
}
void BM_RouteFlow(benchmark::State& state) {
  Timed(state, [](tGLCustomRandomHDS& l) {
    const landscape::FlowGrid grid = landscape::FlowGridOf(l.MapSize, l.Cyclic());
    const auto outlets = landscape::FindOutlets(grid, l.HeightMap.Data(), l.Sea, l.SeaElevation);
    landscape::FlowNetwork flow;
    landscape::RouteFlow(grid, l.HeightMap.Data(), outlets.data(), flow);
  });
}

void Depths(benchmark::internal::Benchmark* b) {
  for (int depth = 9; depth <= 12; ++depth) b->Arg(depth);
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
}

}  // namespace

BENCHMARK(BM_Island)->Apply(Depths);
BENCHMARK(BM_RiverErosion)->Apply(Depths);
BENCHMARK(BM_SlopeLimit)->Apply(Depths);
BENCHMARK(BM_RiversAndSlopes)->Apply(Depths);
BENCHMARK(BM_Drainage)->Apply(Depths);
BENCHMARK(BM_FillDepressions)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteFlow)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
