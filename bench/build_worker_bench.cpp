// The build worker: how soon a cancel ends a running build (from Cancel() to
// the job's end, at several moments of a depth-11 build of the defaults, so
// that different steps are cut), on one core and on both; and the live
// preview's build as the window submits it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "app/core/build_worker.h"
#include "app/core/preview_build.h"

namespace {

using Clock = std::chrono::steady_clock;

void CancelLatency(benchmark::State& state) {
  const auto cores = static_cast<app::WorkerCores>(state.range(0));
  app::BuildWorker worker(cores);
  app::PanelSettings settings;  // the defaults
  settings.Depth = 11;
  double worst = 0, sum = 0;
  int cuts = 0;
  for (auto _ : state) {
    // Cut the build after 50, 150, ... ms: each lands in another step.
    for (int afterMs = 50; afterMs <= 1250; afterMs += 100) {
      const std::shared_ptr<app::BuildJob> job =
          worker.Submit({.Settings = settings, .Sources = {.ImagesFolder = ORVANTA_ASSETS_DIR}});
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      if (job->Done()) break;  // the build was quicker than that
      const Clock::time_point cancelled = Clock::now();
      job->Cancel();
      job->Wait();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - cancelled).count();
      worst = std::max(worst, ms);
      sum += ms;
      ++cuts;
    }
  }
  state.counters["cuts"] = cuts;
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = cuts ? sum / cuts : 0;
}
BENCHMARK(CancelLatency)
    ->ArgName("both_cores")
    ->Arg(static_cast<int>(app::WorkerCores::One))
    ->Arg(static_cast<int>(app::WorkerCores::Both))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The preview "Live" builds for the defaults at depth 10 (so at the preview
// depth 8), as the window submits it: on the worker's one core, the images
// loaded as for every build of the window, the splat layers kept. cpu_ms is
// the processor time of the whole process per build (the caller only waits).
void LivePreviewBuild(benchmark::State& state) {
  app::BuildWorker worker(static_cast<app::WorkerCores>(state.range(0)));
  app::PanelSettings settings;  // the defaults
  settings.Depth = 10;
  const double cpuBefore = ProcessCpuMs();
  for (auto _ : state) {
    const std::shared_ptr<app::BuildJob> job =
        worker.Submit({.Settings = app::PreviewOf(settings),
                       .Sources = {.ImagesFolder = ORVANTA_ASSETS_DIR, .Images = app::ImageLoading::EveryBuild},
                       .Keep = {.LandCoverClasses = true}});
    job->Wait();
    benchmark::DoNotOptimize(job->TakeResult());
  }
  state.counters["cpu_ms"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(LivePreviewBuild)
    ->ArgName("both_cores")
    ->Arg(static_cast<int>(app::WorkerCores::One))
    ->Arg(static_cast<int>(app::WorkerCores::Both))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
