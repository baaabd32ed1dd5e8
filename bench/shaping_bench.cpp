// Each shaping step on a depth-10 landscape built from the panel's default
// settings. Every step starts from the heights the pipeline would hand it (the
// generated heights, then each earlier step applied once); restoring them before
// each iteration is not timed. Time is the thread's CPU time, so that other work
// on a shared machine does not count.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

#include "app/core/landscape_build.h"
#include "landscape/rzGLRandomHDS.h"

namespace {

using Step = void (landscape::tGLCustomRandomHDS::*)();
using landscape::tGLCustomRandomHDS;

constexpr Step kSteps[] = {&tGLCustomRandomHDS::ErodeByRain, &tGLCustomRandomHDS::ErodeByLife,
                           &tGLCustomRandomHDS::ErodeBySea,  &tGLCustomRandomHDS::MakeSteps,
                           &tGLCustomRandomHDS::LevelSea,    &tGLCustomRandomHDS::MatchCyclicEdges};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

struct DefaultLandscape {
  app::StandaloneLandscape built;
  landscape::tGLFractalHDS& landscape = built.Landscape;
  std::vector<float> inputs[kStepCount];  // the heights each step starts from

  DefaultLandscape() {
    app::PanelSettings settings;
    settings.Depth = 10;
    app::PrepareLandscape(landscape, built.Renderer, settings, nullptr, {});
    landscape.ResetHeights();
    landscape.ComputeHeights();
    const std::size_t cells = static_cast<std::size_t>(landscape.HeightMap.Side()) * landscape.HeightMap.Side();
    for (int k = 0; k < kStepCount; ++k) {
      inputs[k].assign(landscape.HeightMap.Data(), landscape.HeightMap.Data() + cells);
      (landscape.*kSteps[k])();
    }
  }
};

DefaultLandscape& Shared() {
  static DefaultLandscape shared;
  return shared;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void RunStep(benchmark::State& state, int k) {
  DefaultLandscape& d = Shared();
  const std::vector<float>& input = d.inputs[k];
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), d.landscape.HeightMap.Data());
    const double start = ThreadSeconds();
    (d.landscape.*kSteps[k])();
    const double stop = ThreadSeconds();
    benchmark::DoNotOptimize(d.landscape.HeightMap.Data());
    state.SetIterationTime(stop - start);
  }
}

void BM_ErodeByRain(benchmark::State& state) { RunStep(state, 0); }
void BM_ErodeByLife(benchmark::State& state) { RunStep(state, 1); }
void BM_ErodeBySea(benchmark::State& state) { RunStep(state, 2); }
void BM_MakeSteps(benchmark::State& state) { RunStep(state, 3); }
void BM_LevelSea(benchmark::State& state) { RunStep(state, 4); }
void BM_MatchCyclicEdges(benchmark::State& state) { RunStep(state, 5); }

}  // namespace

BENCHMARK(BM_ErodeByRain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErodeByLife)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErodeBySea)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeSteps)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSea)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchCyclicEdges)->UseManualTime()->Unit(benchmark::kMillisecond);
