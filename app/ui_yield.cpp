#include "app/ui_yield.h"

#include <QCoreApplication>
#include <chrono>

#include "app/core/cancellation.h"
#include "app/core/yield_pacing.h"
#include "landscape/progress.h"

namespace app {
namespace {

using Clock = YieldPacing::Clock;

struct YieldState {
  YieldPacing pacing;
  Clock::time_point lastRun = Clock::now();
  std::uint64_t eventRuns = 0;
};

YieldState& State() {
  static YieldState state;
  return state;
}

}  // namespace

void ProcessPendingEventsRateLimited() {
  YieldState& s = State();
  if (!s.pacing.ReadClockNow()) return;
  if (s.pacing.Now() - s.lastRun < std::chrono::milliseconds(kYieldIntervalMs)) return;
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  ++s.eventRuns;
  s.lastRun = Clock::now();
  s.pacing.ResumeAt(s.lastRun);
  // A "Cancel" clicked while the events ran stops the operation here, on its
  // own thread, outside any event handler.
  ThrowIfCancelRequested();
}

void InstallUiYieldHook() { landscape::SetYieldHook(&ProcessPendingEventsRateLimited); }

UiYieldCounters YieldCounters() {
  const YieldState& s = State();
  return {s.pacing.Calls(), s.pacing.Reads(), s.eventRuns};
}

}  // namespace app
