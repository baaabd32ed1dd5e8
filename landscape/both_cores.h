#pragma once
// Splits independent work over a range between the calling thread and one
// helper thread. Only for work whose parts touch disjoint data and never call
// back into the user interface.
#include <exception>
#include <thread>

namespace landscape {

// Runs work(from, to) over begin .. end - 1: the upper half on a helper thread
// and the lower half on the caller, or all of it on the caller when the range is
// shorter than 2 x minimumPart or the machine has one core. Returns when both
// halves are done; a failure in either is passed on after both have ended.
template <typename Work>
void OnBothCores(int begin, int end, int minimumPart, Work&& work) {
  static const bool twoCores = std::thread::hardware_concurrency() >= 2;
  if (!twoCores || end - begin < 2 * minimumPart) {
    if (begin < end) work(begin, end);
    return;
  }
  const int middle = begin + (end - begin) / 2;
  std::exception_ptr helperFailure;
  std::thread helper([&] {
    try {
      work(middle, end);
    } catch (...) {
      helperFailure = std::current_exception();
    }
  });
  std::exception_ptr ownFailure;
  try {
    work(begin, middle);
  } catch (...) {
    ownFailure = std::current_exception();
  }
  helper.join();
  if (ownFailure) std::rethrow_exception(ownFailure);
  if (helperFailure) std::rethrow_exception(helperFailure);
}

}  // namespace landscape
