#pragma once
// The program's yield hook: the engine calls it from inside its loops, and it
// lets the event loop process pending events every few milliseconds, so the
// window, the caption timer and the progress dialog stay alive during a build.
//
// The engine may call it millions of times per build, so a call usually only
// counts down, paced as app/core/yield_pacing.h says.
#include <cstdint>

namespace app {

// Minimum time between two runs of the event loop from inside a build.
inline constexpr int kYieldIntervalMs = 5;

// The hook itself: processes pending events when kYieldIntervalMs have passed
// since it last did, then throws OperationCancelled (cancellation.h) when one
// of those events asked the running operation to stop.
void ProcessPendingEventsRateLimited();

// Installs ProcessPendingEventsRateLimited as the engine's yield hook.
void InstallUiYieldHook();

// What the hook did since the program started (for the benchmark's report).
struct UiYieldCounters {
  std::uint64_t Calls = 0;
  std::uint64_t ClockReads = 0;
  std::uint64_t EventRuns = 0;
};
UiYieldCounters YieldCounters();

}  // namespace app
