#pragma once
// How the Python module runs engine work (a build, an export): through
// app/core, one piece of work in the process at a time, with the GIL released
// so that other Python threads run meanwhile, and stoppable from Python.
//
// The engine keeps program-wide state (the random generator, the yield hook,
// the land-cover images and thresholds, the cancel request), so two builds in
// one process would trample each other: every piece of work takes the
// process-wide engine lock first, and the yield hook and its poll state below
// belong to the holder of that lock. Landscapes are made and freed only with
// the GIL held, which keeps the engine's count of landscapes (it names them)
// to one thread at a time.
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

// Runs work on the calling thread with the GIL released, once the process-wide
// engine lock is free, and asks stop between the engine's yields. The GIL must
// be held on entry and is held again on return. Throws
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
// samples them, from imagesFolder), as RunEngineWork runs work.
CoreBuild BuildThroughCore(const app::PanelSettings& settings, const std::string& imagesFolder, const StopAsk& stop);

}  // namespace orvanta_python
