// The whole build with the panel's defaults at depth 7 and 10, the loading of
// the texture images, and each shading step on its own. The texture images
// come from assets/; where they cannot be loaded, generated stand-ins of the
// same size take their place.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/core/land_cover_schemes.h"
#include "app/core/landscape_build.h"
#include "landscape/rzGLRandomHDS.h"

namespace {

std::unique_ptr<platform::TBitmap24> StandIn(std::uint32_t seed) {
  auto image = std::make_unique<platform::TBitmap24>(256, 256);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      seed = seed * 1664525u + 1013904223u;
      image->SetPixel(x, y, seed >> 8);
    }
  return image;
}

void LoadImages() {
  try {
    app::LoadTextureImages({ORVANTA_ASSETS_DIR});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "shading_bench: %s; using generated images\n", e.what());
    app::Images.Moss = StandIn(1);
    app::Images.Sea = StandIn(2);
    app::Images.Snow = StandIn(3);
    app::Images.Rock = StandIn(4);
    app::Images.DarkSand = StandIn(5);
    app::Images.EarthGrass = StandIn(6);
    app::Images.LightSand = StandIn(7);
  }
}

// A landscape readied for its build as "Apply" readies it, with the panel's
// defaults at depth.
std::unique_ptr<app::StandaloneLandscape> Prepared(int depth) {
  auto build = std::make_unique<app::StandaloneLandscape>();
  app::PanelSettings settings;
  settings.Depth = depth;
  app::PrepareLandscape(build->Landscape, build->Renderer, settings, nullptr, {});
  return build;
}

// GenerateLandscape on a fresh landscape with the panel's defaults, the
// texture images already loaded.
void WholeBuild(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  LoadImages();
  for (auto _ : state) {
    state.PauseTiming();
    auto build = Prepared(depth);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    build->Landscape.GenerateLandscape();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    build.reset();
    state.ResumeTiming();
  }
  app::ReleaseTextureImages();
}
BENCHMARK(WholeBuild)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();

// The seven texture images decoded from assets/, as every build of the window
// does before GenerateLandscape.
void LoadingTheImages(benchmark::State& state) {
  for (auto _ : state) {
    LoadImages();
    app::ReleaseTextureImages();
  }
}
BENCHMARK(LoadingTheImages)->Unit(benchmark::kMillisecond)->UseRealTime();

// One shading step on a landscape built up to it; the steps before it run
// untimed before every iteration.
enum class Step { Normals, DirectLight, DirectLightAndShadows, LightMap, Textures };

void ShadingStep(benchmark::State& state, Step step) {
  const int depth = static_cast<int>(state.range(0));
  const auto build = Prepared(depth);
  landscape::tGLFractalHDS& l = build->Landscape;
  l.LandCover = false;  // the shaping steps only
  l.GenerateLandscape();
  l.LandCover = true;
  l.NormalMap.Resize(l.MapSize + 1);
  LoadImages();
  for (auto _ : state) {
    state.PauseTiming();
    build->Library.DeleteUnusedMaterials();
    if (step != Step::Normals) l.ComputeNormals();
    if (step == Step::Textures) l.ComputeLightMap();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    l.Shadows = step != Step::DirectLight;
    l.LightSmoothing = step != Step::DirectLight && step != Step::DirectLightAndShadows;
    switch (step) {
      case Step::Normals: l.ComputeNormals(); break;
      case Step::DirectLight:
      case Step::DirectLightAndShadows:
      case Step::LightMap: l.ComputeLightMap(); break;
      case Step::Textures: l.CreateTextures(); break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  app::ReleaseTextureImages();
}
BENCHMARK_CAPTURE(ShadingStep, ComputeNormals, Step::Normals)
    ->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(ShadingStep, ComputeLightMapDirectOnly, Step::DirectLight)
    ->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(ShadingStep, ComputeLightMapNoSmoothing, Step::DirectLightAndShadows)
    ->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(ShadingStep, ComputeLightMap, Step::LightMap)
    ->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(ShadingStep, CreateTextures, Step::Textures)
    ->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
