#pragma once
// Output files completed on a thread of their own and published together. A
// file's completion syncs it to the disk (atomic_file.h), and that waits for
// the disk, not the processor: while a large file goes to the disk, the next
// one is formed, instead of the disk and the processors taking turns. The
// files keep their temporary names until every one is complete; then they are
// renamed into place in the order they were queued, so that a set of files
// (an export) is there whole or not at all.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/atomic_file.h"

namespace exporting {

class CommitQueue {
 public:
  // onFailure, when given, is called on the queue's thread with a completion's
  // failure as soon as it happens.
  explicit CommitQueue(std::function<void(std::exception_ptr)> onFailure = {});
  // Ends the thread once the file under completion is done, and removes
  // every file not published: a way out before PublishAll leaves none of them.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Queues file, completely written, to be completed after the files queued
  // before it. After a failed completion, the files queued later are
  // discarded instead (they leave no file).
  void Complete(std::unique_ptr<AtomicFile> file);

  // The paths of the files completed since the last call, in their order.
  // Throws the first failed completion's WriteError ("cannot write <path>:
  // <reason>") instead, once it has happened.
  std::vector<std::string> Completed();

  // Waits up to wait for every queued file to be completed (or discarded);
  // true once none is left.
  bool AllDone(std::chrono::milliseconds wait);

  // Once AllDone: renames every completed file into place, in the order they
  // were queued, and returns their paths. Throws the first failed
  // completion's WriteError, or a failed rename's after withdrawing the files
  // this call had put in place; none of the files is then left.
  std::vector<std::string> PublishAll();

 private:
  void CompleteInTurn();

  std::function<void(std::exception_ptr)> onFailure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<AtomicFile>> queued_;
  std::vector<std::unique_ptr<AtomicFile>> completed_;  // in queue order, awaiting PublishAll
  bool completing_ = false;  // the thread holds a file out of the queue
  bool closing_ = false;
  std::vector<std::string> news_;  // completed since the last Completed()
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace exporting
