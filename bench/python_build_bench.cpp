// The build through the Python module against the core build that orvanta-gen
// runs, both in this process at depth 10 with the panel's defaults: the time
// of the call alone (the landscape is freed outside it), so that the module's
// own cost shows (the keywords' check, the engine lock, the released GIL and
// the asking yield hook, the maps kept for the arrays). Also how long a build
// goes on after its cancel callable first says stop. The "copied" counter is
// 0 when the heights array is a view on the landscape's map.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <chrono>
#include <memory>

#include "app/core/landscape_build.h"

namespace py = pybind11;

namespace {

using Clock = std::chrono::steady_clock;

// The interpreter, with the module of this build tree on its path.
py::module_& Orvanta() {
  static py::scoped_interpreter interpreter;
  static py::module_ orvanta = [] {
    py::module_::import("sys").attr("path").attr("insert")(0, ORVANTA_PYTHON_DIR);
    return py::module_::import("orvanta");
  }();
  return orvanta;
}

void CoreBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto built = std::make_unique<app::StandaloneLandscape>();
    app::PanelSettings settings;
    settings.Depth = static_cast<int>(state.range(0));
    const Clock::time_point start = Clock::now();
    built->Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR, .Images = app::ImageLoading::WhenTheSchemeReadsThem,
                            .DefaultTexture = {}});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    built.reset();
  }
}
BENCHMARK(CoreBuild)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void PythonBuild(benchmark::State& state) {
  py::object build = Orvanta().attr("build");
  const py::int_ depth(state.range(0));
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    py::object land = build(py::arg("depth") = depth, py::arg("images") = ORVANTA_ASSETS_DIR);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    // A view on the landscape's map, not a copy of it: no data of its own,
    // the landscape as its base.
    const py::object heights = land.attr("heights");
    state.counters["copied"] =
        heights.attr("flags").attr("owndata").cast<bool>() || heights.attr("base").ptr() != land.ptr() ? 1 : 0;
    land = py::none();
  }
}
BENCHMARK(PythonBuild)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From the moment the cancel callable first returns True to orvanta.Cancelled
// in the caller, for a depth-11 build asked to stop half a second in.
void PythonCancelLatency(benchmark::State& state) {
  py::object build = Orvanta().attr("build");
  py::object cancelled = Orvanta().attr("Cancelled");
  for (auto _ : state) {
    const Clock::time_point stopAt = Clock::now() + std::chrono::milliseconds(500);
    Clock::time_point said{};
    py::cpp_function cancel([&] {
      if (Clock::now() < stopAt) return false;
      if (said == Clock::time_point{}) said = Clock::now();
      return true;
    });
    try {
      build(py::arg("depth") = 11, py::arg("images") = ORVANTA_ASSETS_DIR, py::arg("cancel") = cancel);
      state.SkipWithError("the build was not cancelled");
      return;
    } catch (py::error_already_set& e) {
      if (!e.matches(cancelled)) throw;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - said).count());
  }
}
BENCHMARK(PythonCancelLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
