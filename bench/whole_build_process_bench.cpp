// The whole build with the panel's defaults at depth 10 and 11 as a user runs
// it: orvanta-gen started afresh for every iteration, so each build pays for
// its memory's first touch as a real one does, writing nothing but its
// summary. The time is the process's from start to exit; the counters give
// each pipeline step's seconds (from the summary), the CPU time the process
// used and its peak resident memory. ORVANTA_GEN in the environment names
// another orvanta-gen to time (another build of it, for a comparison).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

void WholeBuildProcess(benchmark::State& state) {
  const char* generator = std::getenv("ORVANTA_GEN");
  const std::vector<std::string> args{generator ? generator : ORVANTA_GEN, "--depth", std::to_string(state.range(0)), "--images",
                                      ORVANTA_ASSETS_DIR, "--summary"};
  std::map<std::string, double> steps;
  double cpu = 0, peakMegabytes = 0;
  for (auto _ : state) {
    const bench::ChildRun run = bench::RunChild(args);
    if (!run.Ok) {
      state.SkipWithError("orvanta-gen failed");
      return;
    }
    state.SetIterationTime(run.Seconds);
    const nlohmann::json summary = nlohmann::json::parse(run.Output);
    for (const auto& [step, seconds] : summary.at("seconds").items()) steps[step] += seconds.get<double>();
    cpu += bench::CpuSeconds(run.Usage);
    peakMegabytes = std::max(peakMegabytes, static_cast<double>(run.Usage.ru_maxrss) / 1024.0);
  }
  const auto average = benchmark::Counter::kAvgIterations;
  for (const auto& [step, seconds] : steps) state.counters[step] = benchmark::Counter(seconds, average);
  state.counters["CPU_seconds"] = benchmark::Counter(cpu, average);
  state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(WholeBuildProcess)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
