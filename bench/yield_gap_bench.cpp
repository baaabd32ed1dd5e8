// The longest stretch a default build, and the export of every kind of file
// after it, run without yielding, at depth 7 and 10: how long the window may
// stay frozen, and how late a cancel may be acted on. Reported per build or
// export as the longest gap and the task it fell in. A build also with its
// hook paced as the programs install theirs: then the gaps are those between
// the hook's runs, which the window and a cancel of the build worker see.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "app/core/landscape_build.h"
#include "app/core/landscape_export.h"
#include "app/core/texture_file_names.h"
#include "landscape/progress.h"

namespace {

using Clock = std::chrono::steady_clock;

struct GapWatch {
  const landscape::tGLFractalHDS* landscape = nullptr;
  Clock::time_point last{};
  std::map<std::string, double> longestByTask;  // milliseconds

  void Yielded() {
    const auto now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - last).count();
    // A gap that spans two tasks is the tail of the first and the start of
    // the second: named by both.
    const std::string& task = landscape->TaskName;
    double& longest = longestByTask[task == lastTask ? task : lastTask + " > " + task];
    if (gap > longest) longest = gap;
    last = now;
    lastTask = task;
  }
  std::string lastTask;
};

GapWatch* Watch = nullptr;

// The longest gap of each task into the benchmark's counters.
void ReportGaps(benchmark::State& state, const std::map<std::string, double>& longest) {
  double worst = 0;
  for (const auto& [task, ms] : longest) {
    state.counters["gap ms: " + (task.empty() ? std::string("start") : task)] = ms;
    if (ms > worst) worst = ms;
  }
  state.counters["longest gap ms"] = worst;
}

void DefaultBuild(benchmark::State& state) {
  app::PanelSettings settings;
  settings.Depth = static_cast<int>(state.range(0));
  const landscape::YieldPace pace = state.range(1) ? landscape::YieldPace::Paced : landscape::YieldPace::EveryYield;
  std::map<std::string, double> longest;
  for (auto _ : state) {
    state.PauseTiming();
    app::StandaloneLandscape build;
    app::PrepareLandscape(build.Landscape, build.Renderer, settings, nullptr, {});
    GapWatch watch{&build.Landscape, Clock::now(), {}, {}};
    Watch = &watch;
    landscape::SetYieldHook([] { Watch->Yielded(); }, pace);
    state.ResumeTiming();
    app::BuildLandscape(build.Landscape, {ORVANTA_ASSETS_DIR}, app::ImageLoading::WhenTheSchemeReadsThem);
    watch.Yielded();  // the stretch after the last yield
    state.PauseTiming();
    landscape::SetYieldHook(nullptr);
    for (const auto& [task, ms] : watch.longestByTask)
      if (ms > longest[task]) longest[task] = ms;
    state.ResumeTiming();
  }
  ReportGaps(state, longest);
}
BENCHMARK(DefaultBuild)
    ->ArgNames({"depth", "paced"})
    ->ArgsProduct({{7, 10, 11}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

void ExportEveryKind(benchmark::State& state) {
  app::PanelSettings settings;
  settings.Depth = static_cast<int>(state.range(0));
  const app::ExportKinds kinds = app::ApplyingKinds(settings);
  app::StandaloneLandscape build;
  build.Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR}, app::KeptFor(kinds));
  const app::KeptSettings kept(settings, app::kDefaultTextureFile);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvanta_yield_gap_" + std::to_string(::getpid()));
  std::map<std::string, double> longest;
  for (auto _ : state) {
    GapWatch watch{&build.Landscape, Clock::now(), {}, {}};
    Watch = &watch;
    landscape::SetYieldHook([] { Watch->Yielded(); });
    app::ExportLandscape(build.Landscape, {kept, build.Library, build.Classes}, {folder.string(), "", kinds, 0});
    watch.Yielded();  // the stretch after the last yield
    state.PauseTiming();
    landscape::SetYieldHook(nullptr);
    for (const auto& [task, ms] : watch.longestByTask)
      if (ms > longest[task]) longest[task] = ms;
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  ReportGaps(state, longest);
}
BENCHMARK(ExportEveryKind)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
