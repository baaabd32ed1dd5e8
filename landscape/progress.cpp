#include "landscape/progress.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace landscape {
namespace {

using Clock = std::chrono::steady_clock;

// A count no thread yields through: the count of a thread without a hook.
constexpr std::int64_t kNoHookCount = std::numeric_limits<std::int64_t>::max() / 2;
// A paced hook's aim: a run about this often...
constexpr std::int64_t kPacedGapNs = 500'000;
// ...with at most this many yields between two runs, so that a step that
// yields rarely after one that yielded often is noticed soon.
constexpr std::int64_t kMostYieldsPerRun = 1024;

struct HookState {
  YieldHook Hook = nullptr;
  YieldPace Pace = YieldPace::EveryYield;
  std::int64_t Batch = 1;  // the count set at the last run
  Clock::time_point LastRun{};
  YieldCounts Counts;
};
thread_local HookState tHook;

}  // namespace

namespace yield_detail {
thread_local constinit std::int64_t YieldsUntilHook = kNoHookCount;
thread_local constinit bool HookPaced = false;

void RunDueHook() {
  HookState& s = tHook;
  if (!s.Hook) {
    YieldsUntilHook = kNoHookCount;
    return;
  }
  const std::int64_t yields = s.Batch - YieldsUntilHook;
  s.Counts.Yields += static_cast<std::uint64_t>(yields);
  if (s.Pace == YieldPace::EveryYield) {
    // One run per yield counted, each seeing the count set as for the next
    // yield, so that a hook that throws or removes itself leaves it right.
    for (std::int64_t k = 0; k < yields && s.Hook; ++k) {
      YieldsUntilHook = s.Batch = 1;
      ++s.Counts.HookRuns;
      s.Hook();
    }
    return;
  }
  const Clock::time_point now = Clock::now();
  const std::int64_t gapNs =
      std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(now - s.LastRun).count());
  s.Batch = std::clamp<std::int64_t>(yields * kPacedGapNs / gapNs, 1, kMostYieldsPerRun);
  YieldsUntilHook = s.Batch;
  ++s.Counts.HookRuns;
  s.LastRun = now;
  s.Hook();
  // The time the hook took (running the event loop, say) is not the engine's:
  // the next gap is measured from here.
  s.LastRun = Clock::now();
}
}  // namespace yield_detail

void SetYieldHook(YieldHook hook, YieldPace pace) {
  tHook = HookState{hook, pace, 1, Clock::now(), {}};
  yield_detail::YieldsUntilHook = hook ? 1 : kNoHookCount;
  yield_detail::HookPaced = hook && pace == YieldPace::Paced;
}

void RestartYieldPacing() {
  HookState& s = tHook;
  if (!s.Hook || s.Pace != YieldPace::Paced) return;
  s.Counts.Yields += static_cast<std::uint64_t>(s.Batch - yield_detail::YieldsUntilHook);
  s.Batch = yield_detail::YieldsUntilHook = 1;
}

YieldCounts YieldCountsOfThisThread() { return tHook.Counts; }

}  // namespace landscape
