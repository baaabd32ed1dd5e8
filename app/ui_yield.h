#pragma once
// The program's yield hook: the engine calls it from inside its loops, and it
// lets the event loop process pending events every few milliseconds, so the
// window, the caption timer and the progress dialog stay alive during a build.
//
// Installed paced (landscape/progress.h): the engine runs it about every half
// millisecond of work, however often it yields.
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

// What the yields of this thread did (for the benchmark's report and the
// tests): the engine's yields and the hook's runs since the hook was
// installed, and the event loop's runs since the program started.
struct UiYieldCounters {
  std::uint64_t Calls = 0;
  std::uint64_t ClockReads = 0;
  std::uint64_t EventRuns = 0;
};
UiYieldCounters YieldCounters();

}  // namespace app
