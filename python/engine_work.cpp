#include "engine_work.h"

#include <chrono>
#include <mutex>

#include "app/core/cancellation.h"
#include "landscape/progress.h"

namespace py = pybind11;

namespace orvanta_python {
namespace {

using Clock = std::chrono::steady_clock;

// How often stop is asked: often enough that a stop is felt at once, seldom
// enough that taking the GIL costs the build nothing to speak of. The engine
// runs the hook paced, about every half millisecond, so most runs only look
// at the clock.
constexpr auto kAskInterval = std::chrono::milliseconds(5);

std::timed_mutex gEngineLock;

// What the yield hook needs, set while a piece of work holds gEngineLock. The
// hook is the installing thread's own, so it runs only on the thread that runs
// the work.
struct Poll {
  const StopAsk* Stop = nullptr;
  Clock::time_point NextAsk = Clock::now() + kAskInterval;
  bool Stopped = false;
  bool Raised = false;  // stop or a signal handler left a Python exception set
};
Poll* gPoll = nullptr;

// With the GIL held: whether to stop, noting a Python exception in poll. The
// exception stays set in this thread's state until the GIL is taken back for
// good, when it is raised.
bool AskStop(Poll& poll) {
  try {
    if ((*poll.Stop)()) return true;
  } catch (py::error_already_set& e) {
    e.restore();
    poll.Raised = true;
    return true;
  }
  if (PyErr_CheckSignals() != 0) {
    poll.Raised = true;
    return true;
  }
  return false;
}

void AskingYield() {
  Poll& poll = *gPoll;
  if (Clock::now() < poll.NextAsk) return;
  bool stop = false;
  {
    py::gil_scoped_acquire gil;
    stop = AskStop(poll);
  }
  poll.NextAsk = Clock::now() + kAskInterval;
  if (stop) {
    poll.Stopped = true;
    throw app::OperationCancelled();
  }
}

// Installs the asking yield hook for the lock's holder, and removes it on every path.
class AskingYieldHook {
 public:
  explicit AskingYieldHook(Poll& poll) {
    gPoll = &poll;
    landscape::SetYieldHook(&AskingYield, landscape::YieldPace::Paced);
  }
  ~AskingYieldHook() {
    landscape::SetYieldHook(nullptr);
    gPoll = nullptr;
  }
  AskingYieldHook(const AskingYieldHook&) = delete;
  AskingYieldHook& operator=(const AskingYieldHook&) = delete;
};

// Waits for the engine lock with the GIL released, asking stop between
// slices; an empty lock when stop said so.
std::unique_lock<std::timed_mutex> LockEngine(Poll& poll) {
  std::unique_lock<std::timed_mutex> lock(gEngineLock, std::defer_lock);
  while (!lock.try_lock_for(kAskInterval)) {
    py::gil_scoped_acquire gil;
    if (AskStop(poll)) {
      poll.Stopped = true;
      break;
    }
  }
  return lock;
}

}  // namespace

void RunEngineWork(const std::function<void()>& work, const StopAsk& stop) {
  Poll poll;
  poll.Stop = &stop;
  {
    py::gil_scoped_release released;
    const std::unique_lock<std::timed_mutex> lock = LockEngine(poll);
    if (lock.owns_lock()) {
      const AskingYieldHook hook(poll);
      try {
        work();
      } catch (const app::OperationCancelled&) {
        if (!poll.Stopped) throw;
      }
    }
  }
  if (poll.Raised) throw py::error_already_set();
  if (poll.Stopped) throw app::OperationCancelled();
}

CoreBuild BuildThroughCore(const app::PanelSettings& settings, const std::string& imagesFolder, const StopAsk& stop) {
  CoreBuild build{std::make_unique<app::StandaloneLandscape>(), {}};
  RunEngineWork(
      [&] {
        const app::StepClock clock(build.Built->Landscape);
        build.Built->Build(settings,
                           {.ImagesFolder = imagesFolder,
                            .Images = app::ImageLoading::WhenTheSchemeReadsThem,
                            .DefaultTexture = {}},
                           {.ShadingMaps = true, .LandCoverClasses = true});
        build.SummaryJson = app::BuildSummaryJson(*build.Built, clock.Steps());
      },
      stop);
  return build;
}

}  // namespace orvanta_python
