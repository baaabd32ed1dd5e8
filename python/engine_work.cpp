#include "engine_work.h"

#include <pthread.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "app/core/build_turn.h"
#include "app/core/build_worker.h"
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

// The module's work lock: one build or export of the module at a time.
std::timed_mutex gWorkLock;

// The module's build worker, made on the first build. Both cores: there is no
// window to leave one to. Its end, at the process's exit, cancels what it may
// still build and joins its thread. Reached only under gWorkLock.
std::unique_ptr<app::BuildWorker> gWorker;

// In a process forked from this one (multiprocessing's default on Linux) the
// worker's thread does not exist, though the worker says it runs: its builds
// would never start, and joining it at exit would wait for nothing. The child
// drops the inherited worker without ending it, and makes its own on its
// first build.
void ForgetWorkerInForkedChild() { static_cast<void>(gWorker.release()); }

app::BuildWorker& Worker() {
  static const bool forksHandled = pthread_atfork(nullptr, nullptr, &ForgetWorkerInForkedChild) == 0;
  static_cast<void>(forksHandled);
  if (!gWorker) gWorker = std::make_unique<app::BuildWorker>(app::WorkerCores::Both);
  return *gWorker;
}

// What the yield hook needs, set while an export holds gWorkLock. The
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

// Installs the asking yield hook for an export, and removes it on every path.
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

// Waits for the work lock with the GIL released, asking stop between
// slices; an empty lock when stop said so.
std::unique_lock<std::timed_mutex> LockWork(Poll& poll) {
  std::unique_lock<std::timed_mutex> lock(gWorkLock, std::defer_lock);
  while (!lock.try_lock_for(kAskInterval)) {
    py::gil_scoped_acquire gil;
    if (AskStop(poll)) {
      poll.Stopped = true;
      break;
    }
  }
  return lock;
}

// Waits with the GIL released until job has ended, asking stop between slices
// of the wait; cancels the job when stop says so and waits for its end.
void WaitAsking(app::BuildJob& job, Poll& poll) {
  while (!job.WaitFor(kAskInterval)) {
    bool stop = false;
    {
      py::gil_scoped_acquire gil;
      stop = AskStop(poll);
    }
    if (stop) {
      poll.Stopped = true;
      job.Cancel();
      job.Wait();
      return;
    }
  }
}

// Cancels a job that has not ended and waits for its end, on every way out of
// the wait for it: the worker never builds on for a caller that has gone, nor
// keeps the turn from the next.
class EndJobOnExit {
 public:
  explicit EndJobOnExit(app::BuildJob& job) : job_(job) {}
  ~EndJobOnExit() {
    if (job_.Done()) return;
    job_.Cancel();
    job_.Wait();
  }
  EndJobOnExit(const EndJobOnExit&) = delete;
  EndJobOnExit& operator=(const EndJobOnExit&) = delete;

 private:
  app::BuildJob& job_;
};

}  // namespace

void RunEngineWork(const std::function<void()>& work, const StopAsk& stop) {
  Poll poll;
  poll.Stop = &stop;
  {
    py::gil_scoped_release released;
    const std::unique_lock<std::timed_mutex> lock = LockWork(poll);
    if (lock.owns_lock()) {
      // Only the module's builds take the turn in this process, and they end
      // before the work lock is let go: the turn is free at once.
      const app::BuildTurn turn;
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
  Poll poll;
  poll.Stop = &stop;
  CoreBuild build;
  // The clock of the build's steps, started on the worker just before the build.
  std::optional<app::StepClock> clock;
  {
    py::gil_scoped_release released;
    const std::unique_lock<std::timed_mutex> lock = LockWork(poll);
    if (lock.owns_lock()) {
      const std::shared_ptr<app::BuildJob> job = Worker().Submit(
          {.Settings = settings,
           .Sources = {.ImagesFolder = imagesFolder,
                       .Images = app::ImageLoading::WhenTheSchemeReadsThem,
                       .DefaultTexture = {}},
           .Keep = {.ShadingMaps = true, .LandCoverClasses = true},
           .Start = [&clock](app::StandaloneLandscape& l) { clock.emplace(l.Landscape); }});
      const EndJobOnExit ended(*job);
      WaitAsking(*job, poll);
      try {
        build.Built = job->TakeResult();
        build.SummaryJson = app::BuildSummaryJson(*build.Built, clock->Steps());
      } catch (const app::OperationCancelled&) {
        if (!poll.Stopped) throw;
      }
    }
  }
  if (poll.Raised) throw py::error_already_set();
  if (poll.Stopped) throw app::OperationCancelled();
  return build;
}

}  // namespace orvanta_python
