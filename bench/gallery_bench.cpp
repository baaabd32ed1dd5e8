// The seed gallery's page: the twelve pictures of the panel's defaults built
// on the build worker at the preview depth, as the dialog submits them (the
// window's worker keeps to one core; both cores for comparison). Reports
// the time to the first picture and to all twelve, and one preview build of
// the defaults on its own for comparison.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/core/land_cover_schemes.h"

#include "app/core/preview_build.h"
#include "app/core/seed_gallery.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void GalleryPage(benchmark::State& state) {
  // The window's worker keeps to one core; a worker on both for comparison.
  app::BuildWorker worker(static_cast<app::WorkerCores>(state.range(0)));
  app::PanelSettings panel;  // the defaults
  double first = 0, all = 0;
  std::int32_t base = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::array<app::GalleryPicture, app::kGalleryPictures> page =
        app::SubmitGalleryPage(worker, panel, base, {.ImagesFolder = ORVANTA_ASSETS_DIR}, {});
    page.front().Job->Wait();
    first += MsSince(start);
    for (app::GalleryPicture& p : page) {
      p.Job->Wait();
      benchmark::DoNotOptimize(p.Job->TakeResult());
    }
    all += MsSince(start);
    base = app::NextGalleryBase(base);
  }
  state.counters["first_ms"] = first / static_cast<double>(state.iterations());
  state.counters["all12_ms"] = all / static_cast<double>(state.iterations());
}
BENCHMARK(GalleryPage)
    ->ArgName("both_cores")
    ->Arg(static_cast<int>(app::WorkerCores::One))
    ->Arg(static_cast<int>(app::WorkerCores::Both))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void PreviewBuild(benchmark::State& state) {
  const app::PanelSettings preview = app::PreviewOf(app::PanelSettings{});
  for (auto _ : state) {
    app::StandaloneLandscape built;
    built.Build(preview, {.ImagesFolder = ORVANTA_ASSETS_DIR, .Images = app::ImageLoading::EveryBuild});
    benchmark::DoNotOptimize(built.Landscape.HeightMap.Data());
  }
}
BENCHMARK(PreviewBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadTheImages(benchmark::State& state) {
  for (auto _ : state) {
    app::LoadTextureImages({ORVANTA_ASSETS_DIR});
    app::ReleaseTextureImages();
  }
}
BENCHMARK(LoadTheImages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
