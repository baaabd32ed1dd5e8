// Frames per second of the terrain renderer on the default landscape, drawn
// offscreen into a 659 x 368 view (the window's view at its first size) from the camera
// as placed after a build, looking level across the landscape; with and without
// level of detail, at every depth from the default 7 to 12 (each built once per
// process; depth 12 takes about half a minute and 2.2 GB). Each iteration is one
// finished frame; "fps" is frames per wall-clock second, "triangles", "draws"
// (draw calls) and "binds" (texture binds) per frame, "cpu_ms" the processor
// time of all threads per frame. Then the overview map's cost per frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <ctime>
#include <map>
#include <memory>

#include "app/core/landscape_build.h"
#include "app/core/map_picture.h"
#include "app/core/overview_map.h"
#include "platform/gl/ground_height.h"
#include "platform/gl/offscreen_scene.h"

namespace {

constexpr int kWidth = 659, kHeight = 368;

// The panel's defaults at depth, built once.
app::StandaloneLandscape& Landscape(int depth) {
  static std::map<int, std::unique_ptr<app::StandaloneLandscape>> built;
  auto& slot = built[depth];
  if (!slot) {
    app::PanelSettings settings;
    settings.Depth = depth;
    slot = std::make_unique<app::StandaloneLandscape>();
    slot->Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR});
  }
  return *slot;
}

void BM_RenderLandscape(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const bool lod = state.range(1) != 0;
  app::StandaloneLandscape& built = Landscape(depth);
  platform::gl::OffscreenScene scene(kWidth, kHeight);
  built.ShowIn(scene, {}, app::kDefaultSceneScale, [&](const platform::TVector3f& position) {
    return platform::gl::InterpolatedGroundHeight(scene.Field(), &built.Renderer, scene.DummyCubeScale, position);
  });
  scene.Lod = lod;
  scene.RenderFrame();  // uploads the heights and textures
  long long triangles = 0, draws = 0, binds = 0;
  const std::clock_t processorStart = std::clock();
  for (auto _ : state) {
    const platform::gl::TerrainDrawStats stats = scene.RenderFrame();
    triangles += stats.triangles;
    draws += stats.pieces;
    binds += stats.textureBinds;
  }
  const double processorSeconds = static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(state.iterations());
  state.counters["draws"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
  state.counters["binds"] = static_cast<double>(binds) / static_cast<double>(state.iterations());
  // Processor time of every thread (the rasteriser's too) per frame: steadier
  // than the wall clock on a machine shared with other work.
  state.counters["cpu_ms"] = 1000 * processorSeconds / static_cast<double>(state.iterations());
  state.SetLabel(lod ? "lod" : "full detail");
}
BENCHMARK(BM_RenderLandscape)
    ->ArgNames({"depth", "lod"})
    ->Args({7, 1})
    ->Args({7, 0})
    ->Args({8, 1})
    ->Args({9, 1})
    ->Args({10, 1})
    ->Args({11, 1})
    ->Args({12, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the overview map adds to a frame: the sky alone, with the map of the
// default depth-7 landscape (512 pixels a side, shown in the window's
// 122-pixel square) over it and without; the picture is uploaded before.
void BM_MapOverlay(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  app::StandaloneLandscape& built = Landscape(7);
  platform::gl::OffscreenScene scene(kWidth, kHeight);
  app::MapPicture picture = app::MakeMapPicture(built.Landscape, built.Library);
  platform::gl::MapOverlay& overlay = scene.Overlay;
  overlay.Visible = shown;
  overlay.PictureWidth = picture.Width;
  overlay.PictureHeight = picture.Height;
  overlay.Rgb = std::make_shared<const std::vector<std::uint8_t>>(std::move(picture.Rgb));
  overlay.Version = 1;
  const app::MapSquare square = app::MapSquareIn(kWidth, kHeight);
  overlay.Left = square.Left;
  overlay.Top = square.Top;
  overlay.Side = square.Side;
  overlay.MarkerU = overlay.MarkerV = 0.4;
  overlay.FieldOfView = 0.7;
  scene.RenderFrame();
  const std::clock_t processorStart = std::clock();
  for (auto _ : state) scene.RenderFrame();
  const double processorSeconds = static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
  state.counters["cpu_ms"] = 1000 * processorSeconds / static_cast<double>(state.iterations());
  state.SetLabel(shown ? "map shown" : "sky alone");
}
BENCHMARK(BM_MapOverlay)->ArgNames({"map"})->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
