#include "engine_work.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "app/core/cancellation.h"
#include "landscape/progress.h"

namespace py = pybind11;

namespace orvanta_python {
namespace {

using Clock = std::chrono::steady_clock;

// How often stop is asked: often enough that a stop is felt at once, seldom
// enough that taking the GIL costs the build nothing to speak of.
constexpr auto kAskInterval = std::chrono::milliseconds(5);
// The clock is read about this often: the engine yields up to hundreds of
// millions of times a build, so most yields only count down to the next read,
// a number of yields that follows the rate they come at (as the window's
// yield hook does).
constexpr std::int64_t kClockReadGapNs = 500'000;
constexpr std::int64_t kMostYieldsPerClockRead = 1 << 16;

std::timed_mutex gEngineLock;

// What the yield hook needs, set while a piece of work holds gEngineLock.
struct Poll {
  const StopAsk* Stop = nullptr;
  std::thread::id Thread;  // the thread the work runs on; helpers' yields are not asked
  std::int64_t YieldsPerClockRead = 1;
  Clock::time_point LastClockRead = Clock::now();
  Clock::time_point NextAsk = LastClockRead + kAskInterval;
  bool Stopped = false;
  bool Raised = false;  // stop or a signal handler left a Python exception set
};
Poll* gPoll = nullptr;
// Yields left until the next clock read: a plain count, as the engine yields
// on the thread that runs the work only (the window's hook counts so too);
// a helper's yield would at worst move the next read.
std::int64_t gYieldsUntilClockRead = 1;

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
  if (--gYieldsUntilClockRead > 0) return;
  Poll& poll = *gPoll;
  if (std::this_thread::get_id() != poll.Thread) {
    gYieldsUntilClockRead = poll.YieldsPerClockRead;
    return;
  }
  const Clock::time_point now = Clock::now();
  const std::int64_t gapNs = std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::nanoseconds>(now - poll.LastClockRead).count());
  poll.YieldsPerClockRead =
      std::clamp<std::int64_t>(poll.YieldsPerClockRead * kClockReadGapNs / gapNs, 1, kMostYieldsPerClockRead);
  gYieldsUntilClockRead = poll.YieldsPerClockRead;
  poll.LastClockRead = now;
  if (now < poll.NextAsk) return;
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
    gYieldsUntilClockRead = 1;
    landscape::SetYieldHook(&AskingYield);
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
  poll.Thread = std::this_thread::get_id();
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
