#include "app/ui_yield.h"

#include <QCoreApplication>
#include <chrono>

#include "app/core/cancellation.h"
#include "landscape/progress.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

struct YieldState {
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
  if (Clock::now() - s.lastRun < std::chrono::milliseconds(kYieldIntervalMs)) return;
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  ++s.eventRuns;
  s.lastRun = Clock::now();
  // A "Cancel" clicked while the events ran stops the operation here, on its
  // own thread, outside any event handler.
  ThrowIfCancelRequested();
}

void InstallUiYieldHook() { landscape::SetYieldHook(&ProcessPendingEventsRateLimited, landscape::YieldPace::Paced); }

UiYieldCounters YieldCounters() {
  const landscape::YieldCounts engine = landscape::YieldCountsOfThisThread();
  return {engine.Yields, engine.HookRuns, State().eventRuns};
}

}  // namespace app
