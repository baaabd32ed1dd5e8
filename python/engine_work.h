#pragma once
// How the Python module runs engine work (a build, an export): one piece of
// work of the module at a time, with the GIL released so that other Python
// threads run meanwhile, and stoppable from Python.
//
// Builds run on the module's build worker (app/core/build_worker.h), which
// builds through app/core as "Apply" and orvanta-gen do; the calling thread
// waits in short slices and asks stop between them. Exports run on the calling
// thread. Either holds the module's work lock from before it starts until it
// has ended, so that two Python threads never cancel each other's jobs (a
// newer submission cancels the worker's older ones), and an export holds the
// program's build turn (app/core/build_turn.h), so that it never runs beside a
// build. The yield hook and its poll state below belong to the holder of that
// lock.
#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <string>

#include "app/core/build_summary.h"
#include "app/core/landscape_build.h"

namespace orvanta_python {

// Asked with the GIL held, every few milliseconds while work waits or runs:
// whether to stop. May raise (throw pybind11::error_already_set).
using StopAsk = std::function<bool()>;

// Runs work on the calling thread with the GIL released, once the module's
// work lock and the build turn are free, and asks stop between the engine's
// yields. The GIL must be held on entry and is held again on return. Throws
// app::OperationCancelled when stop said so, pybind11::error_already_set when
// stop raised or a signal handler did (KeyboardInterrupt), and otherwise what
// work throws. work must not touch Python objects.
void RunEngineWork(const std::function<void()>& work, const StopAsk& stop);

// A landscape built through app/core with everything Python may ask of it:
// the normal and light maps and the texels' land-cover classes kept.
struct CoreBuild {
  std::unique_ptr<app::StandaloneLandscape> Built;
  std::string SummaryJson;  // app::BuildSummaryJson's
};

// Builds settings as orvanta-gen does (images read only where the scheme
// samples them, from imagesFolder) on the module's build worker, with both
// cores, once the module's work lock is free; waits with the GIL released,
// asking stop every few milliseconds, and cancels the build when stop says
// so. Throws as RunEngineWork does, and what the build throws.
CoreBuild BuildThroughCore(const app::PanelSettings& settings, const std::string& imagesFolder, const StopAsk& stop);

}  // namespace orvanta_python
