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
using YieldHook = void (*)();
extern thread_local constinit YieldHook CurrentYieldHook;
// Installs hook for the calling thread's yields.
inline void SetYieldHook(YieldHook hook) { CurrentYieldHook = hook; }
inline void YieldToUserInterface() {
  if (CurrentYieldHook) CurrentYieldHook();
}
// YieldToUserInterface count times: the yields of count points that were
// computed together.
inline void YieldToUserInterfaceTimes(std::int64_t count) {
  if (!CurrentYieldHook) return;
  for (std::int64_t k = 0; k < count; ++k) YieldToUserInterface();
}

}  // namespace landscape
