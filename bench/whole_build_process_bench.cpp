// The whole build with the panel's defaults at depth 10 and 11 as a user runs
// it: orvanta-gen started afresh for every iteration, so each build pays for
// its memory's first touch as a real one does, writing nothing but its
// summary. The time is the process's from start to exit; the counters give
// each pipeline step's seconds (from the summary), the CPU time the process
// used and its peak resident memory. ORVANTA_GEN in the environment names
// another orvanta-gen to time (another build of it, for a comparison).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double Seconds = 0;
  rusage Usage{};
  std::string Output;
  bool Ok = false;
};

// Runs orvanta-gen with args and collects what it wrote to its standard output.
Run RunGenerator(const std::vector<std::string>& args) {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned == 0) {
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) run.Output.append(buffer, got);
    int status = 0;
    if (wait4(pid, &status, 0, &run.Usage) == pid) run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  close(out[0]);
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

void WholeBuildProcess(benchmark::State& state) {
  const char* generator = std::getenv("ORVANTA_GEN");
  const std::vector<std::string> args{generator ? generator : ORVANTA_GEN, "--depth", std::to_string(state.range(0)), "--images",
                                      ORVANTA_ASSETS_DIR, "--summary"};
  std::map<std::string, double> steps;
  double cpu = 0, peakMegabytes = 0;
  for (auto _ : state) {
    const Run run = RunGenerator(args);
    if (!run.Ok) {
      state.SkipWithError("orvanta-gen failed");
      return;
    }
    state.SetIterationTime(run.Seconds);
    const nlohmann::json summary = nlohmann::json::parse(run.Output);
    for (const auto& [step, seconds] : summary.at("seconds").items()) steps[step] += seconds.get<double>();
    cpu += Seconds(run.Usage.ru_utime) + Seconds(run.Usage.ru_stime);
    peakMegabytes = std::max(peakMegabytes, static_cast<double>(run.Usage.ru_maxrss) / 1024.0);
  }
  const auto average = benchmark::Counter::kAvgIterations;
  for (const auto& [step, seconds] : steps) state.counters[step] = benchmark::Counter(seconds, average);
  state.counters["CPU_seconds"] = benchmark::Counter(cpu, average);
  state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(WholeBuildProcess)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
