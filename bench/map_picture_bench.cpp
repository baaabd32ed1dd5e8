// The map picture of a depth-10 landscape of the panel's defaults (texture
// scale position 2: 2048 texels a side), at the window's 512 pixels a side and
// at other sides, with land cover and as the grey hill shading without it.
// Each reports the processor time of both threads beside the time taken.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/core/landscape_build.h"
#include "app/core/map_picture.h"

namespace {

app::StandaloneLandscape& Built(bool landCover) {
  auto build = [](bool cover) {
    app::PanelSettings settings;
    settings.Depth = 10;
    settings.LandCover = cover;
    auto b = std::make_unique<app::StandaloneLandscape>();
    b->Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR});
    return b;
  };
  static std::unique_ptr<app::StandaloneLandscape> textured = build(true);
  static std::unique_ptr<app::StandaloneLandscape> grey = build(false);
  return landCover ? *textured : *grey;
}

void TexturedMap(benchmark::State& state) {
  app::StandaloneLandscape& b = Built(true);
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(app::MakeMapPicture(b.Landscape, b.Library, side));
}
BENCHMARK(TexturedMap)->Arg(512)->Arg(384)->Arg(2048)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void HillShadedMap(benchmark::State& state) {
  app::StandaloneLandscape& b = Built(false);
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(app::MakeMapPicture(b.Landscape, b.Library, side));
}
BENCHMARK(HillShadedMap)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
