#pragma once
// Progress percentages and the yield hook through which the engine lets the user
// interface process pending messages.
#include <cmath>
#include <cstdint>

namespace landscape {

// k x 100 / n computed in floating point, rounded to a single, then to the
// nearest integer with halves to even.
inline int PercentageOf(int k, int n) {
  const float p = static_cast<float>(static_cast<long double>(k) * 100.0L / static_cast<long double>(n));
  return static_cast<int>(std::nearbyint(p));
}

// The function the engine calls where it yields. No-op until a program installs
// one; the engine never depends on what it does.
//
// One hook per thread: a hook is installed on the thread that builds and only
// that thread's yields call it. The window's hook runs the Qt event loop and
// must never run anywhere but on the window's thread; a worker's build yields
// through the worker's own hook (app/core/build_worker.h), and the helper
// threads that share a step's work (both_cores.h) make no yields of their own.
//
// The engine yields hundreds of millions of times in a large build, per point
// or per row, so a yield itself only counts down a number kept on the thread;
// the hook runs when the count is out. A build with a hook is as fast as one
// without.
using YieldHook = void (*)();

// When an installed hook runs.
enum class YieldPace {
  // At every yield: for a hook that must see each one (a test stopping a step
  // at a chosen yield, say).
  EveryYield,
  // About every half millisecond of work, whether the step under way yields
  // per point or per row: the count between two runs follows the rate at
  // which the yields come. A program's hook (running the event loop, looking
  // at a cancel request) wants this.
  Paced,
};

// Installs hook for the calling thread's yields (null: none) and starts its
// count afresh.
void SetYieldHook(YieldHook hook, YieldPace pace = YieldPace::EveryYield);

// A step begins whose yields may come at another rate than the last one's
// (per row after per point, say): a paced hook runs at the calling thread's
// next yield and measures the rate afresh, so that a slow step after a fast
// one does not run a fast step's whole count before the hook is run.
void RestartYieldPacing();

// What the calling thread's yields did since its hook was installed.
struct YieldCounts {
  std::uint64_t Yields = 0;     // yields counted at the hook's runs
  std::uint64_t HookRuns = 0;
};
YieldCounts YieldCountsOfThisThread();

namespace yield_detail {
// Yields left before the hook is due. In the static TLS block (initial-exec),
// so that even a module loaded at run time reaches it without a call.
extern thread_local constinit std::int64_t YieldsUntilHook __attribute__((tls_model("initial-exec")));
// Whether the thread's hook is paced.
extern thread_local constinit bool HookPaced __attribute__((tls_model("initial-exec")));
// Runs the hook for the yields counted down to zero or below and sets the next count.
void RunDueHook();
}  // namespace yield_detail

inline void YieldToUserInterface() {
  if (--yield_detail::YieldsUntilHook <= 0) yield_detail::RunDueHook();
}
// YieldToUserInterface count times: the yields of count points that were
// computed together.
inline void YieldToUserInterfaceTimes(std::int64_t count) {
  if (count > 0 && (yield_detail::YieldsUntilHook -= count) <= 0) yield_detail::RunDueHook();
}
// Work of count points that make no yields of their own (the lit points of a
// shadow march, which yields per shadowed point): a paced hook counts it as
// that many yields, so that a long stretch of such work still lets it run; a
// hook that sees every yield sees none here.
inline void CountWorkWithoutYields(std::int64_t count) {
  if (yield_detail::HookPaced) YieldToUserInterfaceTimes(count);
}

}  // namespace landscape
