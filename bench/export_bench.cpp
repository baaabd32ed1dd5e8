// The export of a depth-10 landscape (the panel's defaults: texture scale
// position 2, "Realistic") against the time of its build: each kind of file on
// its own, every kind together, and the simplification of the full mesh to
// 200,000 triangles with its error. The files go to a temporary folder. Each reports the
// processor time of all its threads: on a busy machine the fair comparison of
// work shared between both cores.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/core/landscape_build.h"
#include "app/core/landscape_export.h"
#include "app/core/texture_file_names.h"
#include "export/terrain_mesh.h"
#include "mesh_checks.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 10;

app::PanelSettings Depth10() {
  app::PanelSettings settings;
  settings.Depth = kDepth;
  return settings;
}

// One build kept for every export benchmark, with what an export reads.
app::StandaloneLandscape& Built() {
  static std::unique_ptr<app::StandaloneLandscape> built = [] {
    auto b = std::make_unique<app::StandaloneLandscape>();
    b->Build(Depth10(), {.ImagesFolder = ORVANTA_ASSETS_DIR}, app::KeptFor(app::ApplyingKinds(Depth10())));
    return b;
  }();
  return *built;
}

fs::path OutputFolder() {
  static const fs::path folder = fs::temp_directory_path() / ("orvanta_export_bench_" + std::to_string(::getpid()));
  return folder;
}

// The build itself, as orvanta-gen runs it for an export of every kind.
void BuildForExport(benchmark::State& state) {
  for (auto _ : state) {
    app::StandaloneLandscape b;
    const auto start = std::chrono::steady_clock::now();
    b.Build(Depth10(), {.ImagesFolder = ORVANTA_ASSETS_DIR}, app::KeptFor(app::ApplyingKinds(Depth10())));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BuildForExport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime()->Iterations(2);

void Export(benchmark::State& state, const app::ExportKinds& kinds) {
  app::StandaloneLandscape& b = Built();
  const app::KeptSettings settings(Depth10(), app::kDefaultTextureFile);
  const app::ExportRequest request{OutputFolder().string(), "", kinds, 0};
  for (auto _ : state) {
    app::ExportLandscape(b.Landscape, {settings, b.Library, b.Classes}, request);
    state.PauseTiming();
    fs::remove_all(OutputFolder());
    state.ResumeTiming();
  }
}

void EveryKind(benchmark::State& state) { Export(state, app::ApplyingKinds(Depth10())); }
BENCHMARK(EveryKind)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(2);

// One kind (its index in the kind table) and the sidecar.
void OneKind(benchmark::State& state) {
  const app::ExportKindInfo& info = app::kExportKinds[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(info.Option));
  app::ExportKinds kinds;
  kinds.set(static_cast<std::size_t>(info.Kind));
  Export(state, kinds);
}
BENCHMARK(OneKind)
    ->DenseRange(0, app::kExportKindCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

// The full depth-10 mesh (2,097,152 triangles) simplified to 200,000, and
// how far the simplified surface strays from the full one, in height units:
// the largest vertical distance at a grid point and the root mean square.
void SimplifyTo200k(benchmark::State& state) {
  app::StandaloneLandscape& b = Built();
  const exporting::AxisScale frame{1, 1.0 / 16, 1};
  const exporting::TerrainMesh full = exporting::GridMesh(b.Landscape.HeightMap, frame, true, true);
  exporting::TerrainMesh mesh;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = full;
    state.ResumeTiming();
    exporting::SimplifyMesh(mesh, 200000);
  }
  const mesh_checks::HeightError error = mesh_checks::HeightErrorOf(mesh, b.Landscape.HeightMap, frame);
  const landscape::tMapOfSingle& h = b.Landscape.HeightMap;
  const auto [lowest, highest] = std::minmax_element(h.Data(), h.Data() + static_cast<std::size_t>(h.Side()) * h.Side());
  state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
  state.counters["largest_error"] = error.Largest;
  state.counters["rms_error"] = error.RootMeanSquare;
  state.counters["height_range"] = static_cast<double>(*highest) - *lowest;
}
BENCHMARK(SimplifyTo200k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

}  // namespace
