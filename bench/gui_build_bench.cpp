// The default build through the main window's "Apply", with the program's
// rate-limited yield hook against a hook that does nothing: yielding keeps the
// window alive during a build and should cost next to nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <memory>

#include "app/dlgKestrinU.h"
#include "app/dlgProgressU.h"
#include "app/error_report.h"
#include "app/ui_yield.h"
#include "landscape/progress.h"

namespace {

void NoYield() {}

void BM_DefaultBuildThroughApply(benchmark::State& state) {
  const bool yielding = state.range(0) != 0;
  QString failure;
  const app::ErrorReporter previous = app::SetErrorReporter([&](const QString& m) { failure = m; });
  if (yielding) {
    app::InstallUiYieldHook();
  } else {
    landscape::SetYieldHook(&NoYield);
  }
  const app::UiYieldCounters before = app::YieldCounters();
  for (auto _ : state) {
    app::Guarded([] { dlgKestrin->btApplyClick(); });
    if (!failure.isEmpty()) {
      state.SkipWithError(failure.toStdString().c_str());
      break;
    }
  }
  const app::UiYieldCounters after = app::YieldCounters();
  const double builds = static_cast<double>(state.iterations());
  state.counters["event_runs_per_build"] = (after.EventRuns - before.EventRuns) / builds;
  state.counters["clock_reads_per_build"] = (after.ClockReads - before.ClockReads) / builds;
  state.counters["yield_calls_per_build"] = (after.Calls - before.Calls) / builds;
  app::SetErrorReporter(previous);
}
BENCHMARK(BM_DefaultBuildThroughApply)
    ->ArgName("yield")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the windows live off screen; the build does not care.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QDir::setCurrent(QStringLiteral(ORVANTA_ASSETS_DIR));  // the seven texture images
  dlgKestrin = new TdlgKestrin;
  dlgProgress = new TdlgProgress;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dlgProgress;
  delete dlgKestrin;
  return 0;
}
