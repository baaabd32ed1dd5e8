// The landform steps (island, river erosion, slope limit, the drainage map)
// on landscapes of depth 9 to 12 built from the panel's defaults, each step
// from the heights the pipeline hands it: the generated heights after rain,
// life and sea erosion, restored before each iteration (not timed). The steps
// use both cores, so the time is the wall-clock time they add to a build.
// River erosion runs at position 6 and the default age, the slope limit at 5;
// "RiversAndSlopes" is both, one after the other, as a build runs them.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/core/landscape_build.h"
#include "app/core/parameter_copy.h"
#include "landscape/flow_routing.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/slope_limit.h"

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

// The processor time of the whole process (every thread) so far, in seconds.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times work on the restored heights: the wall-clock time as the iteration's
// time, and the processor time of both cores as the counter process_cpu_s
// (the machine is shared: the wall-clock time alone says little).
template <typename Work>
void Timed(benchmark::State& state, Work&& work) {
  ErodedLandscape& d = At(static_cast<int>(state.range(0)));
  double cpu = 0;
  for (auto _ : state) {
    d.Restore();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work(d.landscape);
    const auto stop = std::chrono::steady_clock::now();
    cpu += ProcessCpuSeconds() - cpuStart;
    benchmark::DoNotOptimize(d.landscape.HeightMap.Data());
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.counters["process_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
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
// The slope limit at depth range(0) and position range(1), with what the
// tests check at smaller depths as counters: the pairs of neighbours whose
// slope still exceeds the talus angle by more than half a degree (0 when
// settled) and the change of the heights' sum relative to the sum of |h|.
void BM_SlopeLimitSettles(benchmark::State& state) {
  ErodedLandscape& d = At(static_cast<int>(state.range(0)));
  tGLCustomRandomHDS& l = d.landscape;
  const float talus = l.TalusAngle;
  l.TalusAngle = app::TalusAngleAt(static_cast<int>(state.range(1)));
  Timed(state, [](tGLCustomRandomHDS& l) { l.LimitSlopes(); });
  const landscape::FlowGrid grid = landscape::FlowGridOf(l.MapSize, l.Cyclic());
  const std::array<long double, 8> tolerated =
      landscape::TalusHeights(l.RendererScale(), static_cast<long double>(l.TalusAngle) + 0.5L);
  const float* h = l.HeightMap.Data();
  long double beyond = 0, sumBefore = 0, sumAfter = 0, size = 0;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y) {
      const std::int32_t p = grid.Index(x, y);
      sumBefore += d.input[p];
      sumAfter += h[p];
      size += std::fabs(static_cast<long double>(d.input[p]));
      for (int k = 0; k < 8; ++k) {
        const std::int32_t q = grid.Neighbour(x, y, k);
        if (q >= 0 && static_cast<long double>(h[p]) - h[q] > tolerated[k]) ++beyond;
      }
    }
  state.counters["beyond_tolerance_pairs"] = static_cast<double>(beyond);
  state.counters["sum_drift"] = static_cast<double>(std::fabs(sumAfter - sumBefore) / size);
  l.TalusAngle = talus;
}

void BM_Drainage(benchmark::State& state) { Timed(state, [](tGLCustomRandomHDS& l) { l.ComputeDrainage(); }); }

// The parts of river erosion: the filling, and the routing of one step.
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
BENCHMARK(BM_SlopeLimitSettles)
    ->ArgsProduct({{10, 11, 12}, {1, 5, 10}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_FillDepressions)->Apply(Depths);
BENCHMARK(BM_RouteFlow)->Apply(Depths);
