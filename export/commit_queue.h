#pragma once
// Output files committed on a thread of their own. A commit syncs the file to
// the disk before renaming it (atomic_file.h), and that waits for the disk,
// not the processor: while a large file goes to the disk, the next one is
// formed, instead of the disk and the processors taking turns.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/atomic_file.h"

namespace exporting {

class CommitQueue {
 public:
  CommitQueue();
  // Commits the files still queued (each is complete), then ends the thread.
  // A failure then is dropped: a way out that destroys an unfinished queue
  // already has its own.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Queues file, completely written, to be committed after the files queued
  // before it. After a failed commit, the files queued later are discarded
  // instead (they leave no file).
  void Commit(std::unique_ptr<AtomicFile> file);

  // The paths of the files committed since the last call, in their order.
  // Throws the first failed commit's WriteError ("cannot write <path>:
  // <reason>") instead, once it has happened.
  std::vector<std::string> Committed();

  // Waits up to wait for every queued file to be committed (or discarded);
  // true once none is left.
  bool AllDone(std::chrono::milliseconds wait);

 private:
  void CommitInTurn();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<AtomicFile>> queued_;
  bool committing_ = false;  // the thread holds a file out of the queue
  bool closing_ = false;
  std::vector<std::string> committed_;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace exporting
