#pragma once
// The one way to build a landscape off the window's thread: a worker thread
// that builds StandaloneLandscapes through the same core path as "Apply"
// (PrepareLandscape, BuildLandscape), one at a time, each cancellable.
//
// Submit a request and get a BuildJob: a handle to wait on (with a timeout),
// to cancel, and to take the result from, the built landscape by ownership or
// the build's failure as an exception. A newer submission cancels every older
// job. Builds on the worker take the program's build turn (build_turn.h), so
// they never run beside a build on the window's thread or another worker's.
//
// The worker's builds yield through a hook of the worker's own, paced as the
// window's (landscape/progress.h), which looks at the job's cancel request (so
// a cancel acts within a few milliseconds) and publishes the running step's
// progress; the window's hook never runs here.
// Unless told otherwise, the worker's builds keep to the worker's thread, so
// that the other core stays with a window that draws meanwhile. Each build
// makes its own landscape, renderer and material library, so the
// tile materials of a worker build never enter the window's library; the
// program-wide state a build touches is guarded by the build turn.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/core/landscape_build.h"
#include "app/core/panel_controls.h"

namespace app {

// How many cores a worker's builds take.
enum class WorkerCores {
  One,   // the build on the worker's thread alone: the other core stays with a window that draws meanwhile
  Both,  // the build's steps shared with a helper thread, as on the calling thread
};

// What the worker builds: a StandaloneLandscape from Settings, as
// StandaloneLandscape::Build builds it from Sources, keeping Keep.
struct BuildRequest {
  PanelSettings Settings;
  // Called on the worker: DefaultTexture must not touch the window (hand it
  // pixels read beforehand).
  StandaloneLandscape::Sources Sources;
  KeptForExport Keep{};
  // Runs on the worker after a build that succeeded, on the built landscape
  // (to make a picture of it, say), outside the build turn. What it throws is
  // the job's failure.
  std::function<void(StandaloneLandscape&)> Finish{};
  // Runs on the worker once the job has ended, whatever the outcome, after its
  // handle says Done: tells another thread to come and take the result. Must
  // not throw and must not wait for the worker.
  std::function<void()> OnDone{};
  // The cores this build takes; the worker's own choice when not set.
  std::optional<WorkerCores> Cores{};
  // Runs on the worker just before the build, on the landscape about to be
  // built (to start a clock of its steps, say). What it throws is the job's
  // failure, and the build does not start.
  std::function<void(StandaloneLandscape&)> Start{};
};

// The handle of one submitted build. Shared by the submitter and the worker;
// every member may be called from any thread.
class BuildJob {
 public:
  // Asks the build to stop: a job not started yet never starts, a running
  // one stops at its next yield. Its result is then OperationCancelled.
  void Cancel();
  bool CancelRequested() const { return cancel_.load(std::memory_order_relaxed); }
  // Whether the job has ended (built, failed or cancelled).
  bool Done() const;
  // Waits until the job has ended or timeout has passed; true when it has ended.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  // Waits until the job has ended.
  void Wait() const;
  // Hands over the built landscape once (null on a second call), or throws
  // the job's failure: OperationCancelled for a cancelled job, what the build
  // or Finish threw otherwise. Expects Done().
  std::unique_ptr<StandaloneLandscape> TakeResult();
  // The percentage of the step under way, as the step reports it (0 before
  // the build starts).
  int StepProgress() const { return progress_.load(std::memory_order_relaxed); }

 private:
  friend class BuildWorker;
  explicit BuildJob(BuildRequest request) : request_(std::move(request)) {}
  void End(std::unique_ptr<StandaloneLandscape> result, std::exception_ptr failure);

  BuildRequest request_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> progress_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  bool done_ = false;
  std::unique_ptr<StandaloneLandscape> result_;
  std::exception_ptr failure_;
};

class BuildWorker {
 public:
  explicit BuildWorker(WorkerCores cores = WorkerCores::One) : cores_(cores) {}
  // Cancels every job and joins the worker's thread.
  ~BuildWorker();
  BuildWorker(const BuildWorker&) = delete;
  BuildWorker& operator=(const BuildWorker&) = delete;

  // Queues a build and cancels every job submitted before; starts the
  // worker's thread when it is not running.
  std::shared_ptr<BuildJob> Submit(BuildRequest request);
  // Queues the builds, to run in this order, as one submission: every job
  // submitted before is cancelled, none of these.
  std::vector<std::shared_ptr<BuildJob>> SubmitAll(std::vector<BuildRequest> requests);
  // Cancels every job and waits until the worker's thread has ended: no build
  // of this worker runs afterwards, every job is Done. Must not be called from
  // a job's Finish or OnDone.
  void CancelAllAndWait();
  // Whether the worker's thread is running (from the first submission after
  // CancelAllAndWait until the next CancelAllAndWait).
  bool ThreadRunning() const;

 private:
  void Run(std::stop_token stop);
  static void Build(BuildJob& job, WorkerCores cores);

  const WorkerCores cores_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::shared_ptr<BuildJob>> queue_;
  std::shared_ptr<BuildJob> running_;
  std::jthread thread_;
};

}  // namespace app
