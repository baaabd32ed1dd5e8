// Frames per second of the terrain renderer on the default landscape, drawn
// offscreen into a 659 x 368 view (the window's view at its first size) from the camera
// as placed after a build, looking level across the landscape; with and without
// level of detail, at every depth from the default 7 to 12 (each built once per
// process; depth 12 takes about half a minute and 2.2 GB). Each iteration is one
// finished frame; "fps" is frames per wall-clock second, "triangles", "draws"
// (draw calls) and "binds" (texture binds) per frame, "cpu_ms" the processor
// time of all threads per frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <ctime>
#include <map>
#include <memory>

#include "app/core/landscape_build.h"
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

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
