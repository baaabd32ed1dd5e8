#pragma once
// Work shared between the calling thread and one helper thread, one of the two
// ways the engine uses a second core; the other is FreshBlocks (fresh_blocks.h),
// whose one helper readies memory for the later steps of the same build. Both
// helpers belong to the build that starts them, on whatever thread that build
// runs, and are joined before it returns or throws; they never yield and draw
// from no shared generator state.
//
// The helper is joined on every way out. When either side's part fails (the
// calling side's yield hook may throw to cancel a build while the helper
// runs), a stop is requested first, so that a part waiting for the other
// side's progress gives up instead of waiting for ever, and the failure is
// passed on once both parts have ended.
#include <algorithm>
#include <atomic>
#include <exception>
#include <stop_token>
#include <thread>

namespace landscape {

// Rows (of map points) per core below which a step stays on one core: sharing
// fewer costs more than it saves.
inline constexpr int kMinimumRowsPerCore = 64;

// Whether the steps may share work with a second core where the machine has
// one; on unless switched off. Program-wide: tests switch it off to show that
// a build gives the same bytes on one core, and set it only while no build
// runs.
inline std::atomic<bool> SecondCoreAllowed{true};

// Set on a thread whose builds keep to that one thread (see KeepToOneCore).
inline thread_local constinit bool tKeepToOneCore = false;

// True when the machine has a second core to share work with, it is allowed,
// and the calling thread's work may take it.
inline bool SecondCoreAvailable() {
  static const bool available = std::thread::hardware_concurrency() >= 2;
  return available && SecondCoreAllowed.load(std::memory_order_relaxed) && !tKeepToOneCore;
}

// While it lives, the work of the calling thread keeps to that thread: no
// helper thread shares a step, so the other core stays free (for a window
// that draws while a build runs beside it). The results are the same bit for
// bit; only the time differs.
class KeepToOneCore {
 public:
  KeepToOneCore() : previous_(tKeepToOneCore) { tKeepToOneCore = true; }
  ~KeepToOneCore() { tKeepToOneCore = previous_; }
  KeepToOneCore(const KeepToOneCore&) = delete;
  KeepToOneCore& operator=(const KeepToOneCore&) = delete;

 private:
  bool previous_;
};

// Runs helperPart(stop) on a helper thread while callerPart(stop) runs on the
// calling thread, and returns once both have ended. A failure of either part
// requests stop; the caller's failure is passed on before the helper's. Each
// part must return soon after stop is requested wherever it waits for the
// other.
template <typename HelperPart, typename CallerPart>
void ShareWithHelperThread(HelperPart&& helperPart, CallerPart&& callerPart) {
  std::stop_source stop;
  std::exception_ptr helperFailure;
  std::thread helper([&] {
    try {
      helperPart(stop.get_token());
    } catch (...) {
      helperFailure = std::current_exception();
      stop.request_stop();
    }
  });
  std::exception_ptr callerFailure;
  try {
    callerPart(stop.get_token());
  } catch (...) {
    callerFailure = std::current_exception();
    stop.request_stop();
  }
  helper.join();
  if (callerFailure) std::rethrow_exception(callerFailure);
  if (helperFailure) std::rethrow_exception(helperFailure);
}

// Runs work(from, to) over begin .. end - 1: the upper half on a helper thread
// and the lower half on the caller, or all of it on the caller when the range is
// shorter than 2 x minimumPart or there is no second core. Only for work whose
// parts touch disjoint data and never wait for each other.
template <typename Work>
void OnBothCores(int begin, int end, int minimumPart, Work&& work) {
  if (!SecondCoreAvailable() || end - begin < 2 * minimumPart) {
    if (begin < end) work(begin, end);
    return;
  }
  const int middle = begin + (end - begin) / 2;
  ShareWithHelperThread([&](std::stop_token) { work(middle, end); }, [&](std::stop_token) { work(begin, middle); });
}

// Runs work(from, to) over the rows 0 .. lastRow band by band, each band of
// rowsPerBand rows (fewer at the end) on both cores, and afterBand(from, to)
// on the calling thread after each: the yields a step makes for a band's rows
// then come soon after them, so a large map keeps the window alive and a
// cancel is acted on soon.
template <typename Work, typename AfterBand>
void InBandsOnBothCores(int lastRow, int rowsPerBand, Work&& work, AfterBand&& afterBand) {
  const int minimumPart = std::min(kMinimumRowsPerCore, rowsPerBand / 2);
  for (int band = 0; band <= lastRow; band += rowsPerBand) {
    const int end = static_cast<int>(std::min<long long>(static_cast<long long>(band) + rowsPerBand, lastRow + 1LL));
    OnBothCores(band, end, minimumPart, work);
    afterBand(band, end);
  }
}

}  // namespace landscape
