// "Live" through the main window's own code: from a control's change to the
// preview on screen (the landscape replaced and a frame of it drawn), with the
// defaults at depth 10; and the fly-over's frame rate while the full build of
// that depth runs beside the view, against its rate without a build. Needs an
// X server (xvfb-run); the window is shown, as the frames are what is measured.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QSlider>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <functional>

#include "app/dlgKestrinU.h"
#include "app/dlgProgressU.h"
#include "app/error_report.h"
#include "app/key_state.h"
#include "app/spin_edit.h"
#include "app/ui_yield.h"
#include "platform/gl/scene_viewer.h"

namespace {

constexpr int kDepth = 10;

// Processor time in milliseconds of the given clock (the calling thread's or
// the whole process's).
double CpuMs(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Runs the event loop until done() or a minute has passed; false then.
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(200);
  }
  return true;
}

// The frames drawn over seconds of flight with the Up key held.
double FlyingFramesPerSecond(double seconds, const std::function<bool()>& until = {}) {
  TdlgKestrin& w = *dlgKestrin;
  QElapsedTimer clock;
  clock.start();
  const qint64 first = w.SceneViewer1->FramesDrawn();
  RunUntil([&] { return clock.elapsed() >= seconds * 1000 && (!until || until()); });
  return static_cast<double>(w.SceneViewer1->FramesDrawn() - first) * 1000.0 / static_cast<double>(clock.elapsed());
}

void BM_LivePreviewOnScreen(benchmark::State& state) {
  TdlgKestrin& w = *dlgKestrin;
  w.ckLive->setChecked(true);
  int step = 1;
  double windowCpu = 0, processCpu = 0;
  for (auto _ : state) {
    const double windowBefore = CpuMs(CLOCK_THREAD_CPUTIME_ID), processBefore = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const landscape::tGLFractalHDS* before = w.Landscape.get();
    QElapsedTimer clock;
    clock.start();
    w.tbRoughness->setValue(w.tbRoughness->value() + step);
    step = -step;
    qint64 framesAtAttach = -1;
    const bool shown = RunUntil([&] {
      if (framesAtAttach < 0 && w.Landscape.get() != before) framesAtAttach = w.SceneViewer1->FramesDrawn();
      return framesAtAttach >= 0 && w.SceneViewer1->FramesDrawn() > framesAtAttach;
    });
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
    windowCpu += CpuMs(CLOCK_THREAD_CPUTIME_ID) - windowBefore;
    processCpu += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    if (!shown || w.Landscape->Depth() != 8) {
      state.SkipWithError("no preview on screen");
      break;
    }
    w.StopBuildsBesideView();  // the full depth is not waited for here
  }
  // Processor time per change to the preview on screen: the window's thread
  // (event handling, hand-over, map picture, texture upload, drawing) and the
  // whole process (with the worker's build).
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["window_cpu_ms"] = windowCpu / n;
  state.counters["process_cpu_ms"] = processCpu / n;
  w.ckLive->setChecked(false);
}
BENCHMARK(BM_LivePreviewOnScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FlyOverWhileAFullBuildRunsBeside(benchmark::State& state) {
  TdlgKestrin& w = *dlgKestrin;
  w.KeyDown = [](int vk) { return vk == app::VK_UP; };
  double alone = 0, beside = 0, buildMs = 0;
  for (auto _ : state) {
    alone += FlyingFramesPerSecond(2.0);
    app::PanelSettings settings = w.ReadPanelSettings();
    settings.Seed += 1;
    QElapsedTimer clock;
    clock.start();
    app::Guarded([&] { w.BuildBesideView(settings); });
    beside += FlyingFramesPerSecond(0.0, [&] { return !w.BuildingBesideView(); });
    buildMs += static_cast<double>(clock.elapsed());
  }
  w.KeyDown = [](int) { return false; };
  const double n = static_cast<double>(state.iterations());
  state.counters["fps_alone"] = alone / n;
  state.counters["fps_while_building"] = beside / n;
  state.counters["build_beside_ms"] = buildMs / n;
}
BENCHMARK(BM_FlyOverWhileAFullBuildRunsBeside)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDir::setCurrent(QStringLiteral(ORVANTA_ASSETS_DIR));  // the seven texture images
  app::InstallUiYieldHook();
  QString failure;
  app::SetErrorReporter([&](const QString& m) { failure = m; });
  dlgKestrin = new TdlgKestrin;
  dlgProgress = new TdlgProgress;
  dlgKestrin->show();
  dlgKestrin->seDepth->SetValue(kDepth);
  app::Guarded([] { dlgKestrin->FormActivate(); });
  // The landscape's first frame (its textures uploaded) before anything is
  // measured. The view draws only when something changes, so waiting for more
  // frames than that would only wait out RunUntil's minute.
  const qint64 frames = dlgKestrin->SceneViewer1->FramesDrawn();
  RunUntil([&] { return dlgKestrin->SceneViewer1->FramesDrawn() > frames; });
  if (!failure.isEmpty() || !dlgKestrin->Landscape) {
    std::fprintf(stderr, "gui_live_bench: the first build failed: %s\n", failure.toUtf8().constData());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dlgProgress;
  delete dlgKestrin;
  return failure.isEmpty() ? 0 : 1;
}
