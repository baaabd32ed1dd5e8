// The build worker: how soon a cancel ends a running build (from Cancel() to
// the job's end, at several moments of a depth-11 build of the defaults, so
// that different steps are cut), on one core and on both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/core/build_worker.h"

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

}  // namespace
