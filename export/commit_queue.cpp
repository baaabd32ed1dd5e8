#include "export/commit_queue.h"

#include <new>
#include <utility>

namespace exporting {

CommitQueue::CommitQueue() : thread_([this] { CommitInTurn(); }) {}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void CommitQueue::Commit(std::unique_ptr<AtomicFile> file) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(file));
  }
  changed_.notify_all();
}

std::vector<std::string> CommitQueue::Committed() {
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
  return std::exchange(committed_, {});
}

bool CommitQueue::AllDone(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, wait, [&] { return queued_.empty() && !committing_; });
}

void CommitQueue::CommitInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queued_.empty() || closing_; });
    if (queued_.empty()) return;
    std::unique_ptr<AtomicFile> file = std::move(queued_.front());
    queued_.pop_front();
    if (failure_) {
      file.reset();  // discarded, leaving no file
      continue;
    }
    committing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    std::string path;
    try {
      path = file->Path();
      file->Commit();
    } catch (...) {
      failure = std::current_exception();
    }
    file.reset();
    lock.lock();
    committing_ = false;
    if (failure) {
      failure_ = failure;
    } else {
      try {
        committed_.push_back(std::move(path));
      } catch (const std::bad_alloc&) {
        // The file is committed all the same; only the news of it is lost.
      }
    }
    changed_.notify_all();
  }
}

}  // namespace exporting
