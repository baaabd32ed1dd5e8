// The build through the Python module against orvanta-gen's, at depth 10 with
// the panel's defaults:
// - PythonBesideOrvantaGen: orvanta-gen --depth 10 --summary and a Python
//   process that runs orvanta.build(depth=10), one after the other in every
//   iteration so that both meet the same load on a shared machine, each
//   started afresh so that both pay for their memory's first touch. The time
//   is the Python build's, the sum of its pipeline steps' seconds from its
//   summary; the counters give orvanta-gen's the same way, the ratio of the
//   two, and the processor time of each build (all its threads; orvanta-gen's
//   whole process, Python's from the call to its return).
// - PythonBesideCoreBuild: in this process, one after the other in every
//   iteration, the time of the call alone: the core build with no yield hook
//   at all (the floor: the yields only count down), the core build with a
//   paced hook that does nothing (as orvanta-gen's, which installs one), and
//   the module's with its own costs (the keywords' check, the work lock, the
//   build on the module's worker thread with its own yield hook while the
//   caller waits with the GIL released, the maps and texel classes kept for
//   the arrays and the export). The "copied" counter is 0 when the heights array
//   is a view on the landscape's map.
// - PythonCancelLatency: how long a build goes on after its cancel callable
//   first says stop.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/core/landscape_build.h"
#include "landscape/progress.h"
#include "child_process.h"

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

// The seconds of a build's pipeline steps, from its summary.
double BuildSeconds(const nlohmann::json& summary) {
  double seconds = 0;
  for (const auto& [step, s] : summary.at("seconds").items()) seconds += s.get<double>();
  return seconds;
}

void PythonBesideOrvantaGen(benchmark::State& state) {
  const std::string depth = std::to_string(state.range(0));
  const std::vector<std::string> gen{ORVANTA_GEN, "--depth", depth, "--images", ORVANTA_ASSETS_DIR, "--summary"};
  const std::vector<std::string> python{
      ORVANTA_PYTHON_EXECUTABLE, "-c",
      "import json, sys, time\n"
      "sys.path.insert(0, '" ORVANTA_PYTHON_DIR "')\n"
      "import orvanta\n"
      "start = time.process_time()\n"
      "land = orvanta.build(depth=" + depth + ", images='" ORVANTA_ASSETS_DIR "')\n"
      "print(json.dumps({'summary': land.summary, 'cpu': time.process_time() - start}))\n"};
  double genSeconds = 0, pythonSeconds = 0, genCpu = 0, pythonCpu = 0;
  for (auto _ : state) {
    const bench::ChildRun genRun = bench::RunChild(gen);
    const bench::ChildRun pythonRun = bench::RunChild(python);
    if (!genRun.Ok || !pythonRun.Ok) {
      state.SkipWithError(genRun.Ok ? "the Python build failed" : "orvanta-gen failed");
      return;
    }
    const nlohmann::json pythonOutput = nlohmann::json::parse(pythonRun.Output);
    const double pythonBuild = BuildSeconds(pythonOutput.at("summary"));
    state.SetIterationTime(pythonBuild);
    pythonSeconds += pythonBuild;
    pythonCpu += pythonOutput.at("cpu").get<double>();
    genSeconds += BuildSeconds(nlohmann::json::parse(genRun.Output));
    genCpu += bench::CpuSeconds(genRun.Usage);
  }
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["gen_build_s"] = benchmark::Counter(genSeconds, average);
  state.counters["python_build_s"] = benchmark::Counter(pythonSeconds, average);
  state.counters["python_over_gen"] = pythonSeconds / genSeconds;
  state.counters["gen_CPU_s"] = benchmark::Counter(genCpu, average);
  state.counters["python_CPU_s"] = benchmark::Counter(pythonCpu, average);
  state.counters["python_over_gen_CPU"] = pythonCpu / genCpu;
}
BENCHMARK(PythonBesideOrvantaGen)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A yield hook that does nothing, paced as orvanta-gen's: what the engine's
// yields cost by themselves once a hook is installed.
void EmptyYieldHook() {}

// The time a call takes: on the wall clock, and in processor time of the
// whole process (all threads: the build's helper threads too).
struct CallTime {
  double Seconds = 0;
  double CpuSeconds = 0;

  template <typename Call>
  static CallTime Of(Call&& call) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const Clock::time_point start = Clock::now();
    call();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    return {seconds, bench::CpuSeconds(after) - bench::CpuSeconds(before)};
  }
  CallTime& operator+=(const CallTime& t) {
    Seconds += t.Seconds;
    CpuSeconds += t.CpuSeconds;
    return *this;
  }
};

// The core build's call, as orvanta-gen makes it, with hook as the paced
// yield hook (none: the engine only counts its yields down); the landscape is
// freed after.
CallTime CoreBuildTime(int depth, landscape::YieldHook hook) {
  landscape::SetYieldHook(hook, landscape::YieldPace::Paced);
  auto built = std::make_unique<app::StandaloneLandscape>();
  app::PanelSettings settings;
  settings.Depth = depth;
  const CallTime time = CallTime::Of([&] {
    built->Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR, .Images = app::ImageLoading::WhenTheSchemeReadsThem,
                            .DefaultTexture = {}});
  });
  landscape::SetYieldHook(nullptr);
  return time;
}

void PythonBesideCoreBuild(benchmark::State& state) {
  py::object build = Orvanta().attr("build");
  const int depth = static_cast<int>(state.range(0));
  CallTime core, hookedCore, python;
  bool copied = false;
  for (auto _ : state) {
    core += CoreBuildTime(depth, nullptr);
    hookedCore += CoreBuildTime(depth, &EmptyYieldHook);
    py::object land;
    const CallTime call =
        CallTime::Of([&] { land = build(py::arg("depth") = depth, py::arg("images") = ORVANTA_ASSETS_DIR); });
    state.SetIterationTime(call.Seconds);
    python += call;
    // A view on the landscape's map, not a copy of it: no data of its own,
    // the landscape as its base, and the same address on every access.
    const py::object heights = land.attr("heights");
    auto address = [](const py::object& array) { return array.attr("ctypes").attr("data").cast<std::uintptr_t>(); };
    copied = copied || heights.attr("flags").attr("owndata").cast<bool>() || heights.attr("base").ptr() != land.ptr() ||
             address(heights) != address(land.attr("heights"));
  }
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["core_build_s"] = benchmark::Counter(core.Seconds, average);
  state.counters["core_empty_hook_build_s"] = benchmark::Counter(hookedCore.Seconds, average);
  state.counters["python_build_s"] = benchmark::Counter(python.Seconds, average);
  state.counters["core_CPU_s"] = benchmark::Counter(core.CpuSeconds, average);
  state.counters["core_empty_hook_CPU_s"] = benchmark::Counter(hookedCore.CpuSeconds, average);
  state.counters["python_CPU_s"] = benchmark::Counter(python.CpuSeconds, average);
  state.counters["python_over_core_empty_hook_CPU"] = python.CpuSeconds / hookedCore.CpuSeconds;
  state.counters["copied"] = copied ? 1 : 0;
}
BENCHMARK(PythonBesideCoreBuild)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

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
