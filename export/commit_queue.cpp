/*
 * Completes queued files one at a time on its own thread and keeps them until PublishAll renames
 * them. Complete pushes a file onto queued_, and CompleteInTurn takes it off, completes it with
 * the mutex released, and moves it to completed_ and its path to news_. The first failure is
 * stored and stops later files, which are destroyed and so leave no temporary. Every change
 * notifies changed_, which AllDone and PublishAll wait on.
 */
#include "export/commit_queue.h"

#include <new>
#include <utility>

namespace exporting {

// thread_ is declared last, so the thread starts only after every member it touches exists.
CommitQueue::CommitQueue(std::function<void(std::exception_ptr)> onFailure)
    : onFailure_(std::move(onFailure)), thread_([this] { CompleteInTurn(); }) {}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // The thread finishes the file under completion, then clears the queue. The files in completed_
  // are destroyed with the queue.
  thread_.join();
  // The files' own destructors remove what is not published.
}

void CommitQueue::Complete(std::unique_ptr<AtomicFile> file) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(file));
  }
  changed_.notify_all();
}

std::vector<std::string> CommitQueue::Completed() {
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
  // Hands over the paths gathered so far and leaves news_ empty for the next call.
  return std::exchange(news_, {});
}

bool CommitQueue::AllDone(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, wait, [&] { return queued_.empty() && !completing_; });
}

std::vector<std::string> CommitQueue::PublishAll() {
  std::vector<std::unique_ptr<AtomicFile>> files;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queued_.empty() && !completing_; });
    if (failure_) std::rethrow_exception(failure_);
    // The files are taken out under the lock, so the renames run without holding it.
    files.swap(completed_);
  }
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    try {
      files[k]->Publish();
    } catch (...) {
      // Only the files this call published before the failing one are withdrawn. The failing file
      // discarded its own temporary when it threw.
      for (std::size_t done = 0; done < k; ++done) files[done]->Withdraw();
      throw;
    }
    paths.push_back(files[k]->Path());
  }
  return paths;
}

void CommitQueue::CompleteInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queued_.empty() || closing_; });
    if (closing_) {
      // Destroying each AtomicFile runs its destructor, which removes its temporary.
      queued_.clear();  // discarded, leaving no file
      return;
    }
    std::unique_ptr<AtomicFile> file = std::move(queued_.front());
    queued_.pop_front();
    if (failure_) {
      file.reset();  // discarded, leaving no file
      // AllDone and PublishAll wait for the queue to empty, so each discard wakes them.
      changed_.notify_all();
      continue;
    }
    completing_ = true;
    // The lock is released while the file syncs, so other threads can queue files and poll
    // Completed meanwhile.
    lock.unlock();
    std::exception_ptr failure;
    try {
      file->Complete();
    } catch (...) {
      failure = std::current_exception();
      file.reset();
    }
    // The callback runs without the lock, so it may call back into the queue.
    if (failure && onFailure_) onFailure_(failure);
    lock.lock();
    completing_ = false;
    if (failure) {
      failure_ = failure;
    } else {
      try {
        news_.push_back(file->Path());
      } catch (const std::bad_alloc&) {
        // The file is complete all the same; only the news of it is lost.
      }
      try {
        completed_.push_back(std::move(file));
      } catch (const std::bad_alloc&) {
        // The file stays in the local pointer, and its destructor at the end of this loop pass
        // removes its temporary.
        failure_ = std::current_exception();  // the file, still held here, goes
      }
    }
    changed_.notify_all();
  }
}

}  // namespace exporting
