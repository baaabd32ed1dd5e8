#include "app/core/build_worker.h"

#include <optional>
#include <utility>

#include "app/core/build_turn.h"
#include "app/core/cancellation.h"
#include "landscape/both_cores.h"
#include "landscape/progress.h"

namespace app {
namespace {

// The job the worker's thread builds and its landscape, read by the worker's
// yield hook; set only on the worker's thread.
thread_local BuildJob* tJob = nullptr;
thread_local std::atomic<int>* tProgress = nullptr;
thread_local const landscape::tGLCustomRandomHDS* tBuilding = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// BuildJob

void BuildJob::Cancel() { cancel_.store(true, std::memory_order_relaxed); }

bool BuildJob::Done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

bool BuildJob::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [this] { return done_; });
}

void BuildJob::Wait() const {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return done_; });
}

std::unique_ptr<StandaloneLandscape> BuildJob::TakeResult() {
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
  return std::move(result_);
}

void BuildJob::End(std::unique_ptr<StandaloneLandscape> result, std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
    failure_ = std::move(failure);
    done_ = true;
  }
  ended_.notify_all();
  if (request_.OnDone) {
    try {
      request_.OnDone();
    } catch (...) {
      // A notification that fails changes nothing of the job's outcome.
    }
  }
}

// ---------------------------------------------------------------------------
// BuildWorker

namespace {

// The worker's yield hook, run paced (about every half millisecond of work):
// the step's progress published for the submitter, and the job's cancel
// request acted on.
void WorkerYield() {
  if (tBuilding) tProgress->store(tBuilding->TaskProgress, std::memory_order_relaxed);
  if (tJob && tJob->CancelRequested()) throw OperationCancelled();
}

}  // namespace

BuildWorker::~BuildWorker() { CancelAllAndWait(); }

std::shared_ptr<BuildJob> BuildWorker::Submit(BuildRequest request) {
  std::vector<BuildRequest> one;
  one.push_back(std::move(request));
  return SubmitAll(std::move(one)).front();
}

std::vector<std::shared_ptr<BuildJob>> BuildWorker::SubmitAll(std::vector<BuildRequest> requests) {
  std::vector<std::shared_ptr<BuildJob>> jobs;
  jobs.reserve(requests.size());
  for (BuildRequest& request : requests) jobs.emplace_back(new BuildJob(std::move(request)));
  {
    std::lock_guard lock(mutex_);
    // A newer request makes the older ones pointless: those queued end as
    // cancelled when the worker reaches them, the running one at its next yield.
    if (running_) running_->Cancel();
    for (const std::shared_ptr<BuildJob>& old : queue_) old->Cancel();
    queue_.insert(queue_.end(), jobs.begin(), jobs.end());
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
  }
  wake_.notify_all();
  return jobs;
}

void BuildWorker::CancelAllAndWait() {
  std::jthread ending;
  {
    std::lock_guard lock(mutex_);
    if (running_) running_->Cancel();
    for (const std::shared_ptr<BuildJob>& job : queue_) job->Cancel();
    ending = std::move(thread_);
  }
  if (ending.joinable()) {
    ending.request_stop();
    wake_.notify_all();
    ending.join();
  }
  // Whatever the thread left queued ends as cancelled here.
  std::deque<std::shared_ptr<BuildJob>> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(queue_);
  }
  for (const std::shared_ptr<BuildJob>& job : left) job->End(nullptr, std::make_exception_ptr(OperationCancelled()));
}

bool BuildWorker::ThreadRunning() const {
  std::lock_guard lock(mutex_);
  return thread_.joinable();
}

void BuildWorker::Run(std::stop_token stop) {
  landscape::SetYieldHook(&WorkerYield, landscape::YieldPace::Paced);
  for (;;) {
    std::shared_ptr<BuildJob> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return !queue_.empty(); });
      if (stop.stop_requested()) {
        // Jobs still queued are left to CancelAllAndWait, which ends them.
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
      running_ = job;
    }
    Build(*job, job->request_.Cores.value_or(cores_));
    std::lock_guard lock(mutex_);
    running_.reset();
  }
}

void BuildWorker::Build(BuildJob& job, WorkerCores cores) {
  std::optional<landscape::KeepToOneCore> oneCore;
  if (cores == WorkerCores::One) oneCore.emplace();
  std::unique_ptr<StandaloneLandscape> built;
  std::exception_ptr failure;
  tJob = &job;
  tProgress = &job.progress_;
  try {
    if (job.CancelRequested()) throw OperationCancelled();
    built = std::make_unique<StandaloneLandscape>();
    if (job.request_.Start) job.request_.Start(*built);
    {
      const BuildTurn turn(job.cancel_);
      tBuilding = &built->Landscape;
      built->Build(turn, job.request_.Settings, job.request_.Sources, job.request_.Keep);
      tBuilding = nullptr;
    }
    if (job.request_.Finish) job.request_.Finish(*built);
  } catch (...) {
    failure = std::current_exception();
    built.reset();  // half a build is never handed over
  }
  tBuilding = nullptr;
  tJob = nullptr;
  tProgress = nullptr;
  job.End(std::move(built), std::move(failure));
}

}  // namespace app
