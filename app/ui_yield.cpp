#include "app/ui_yield.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

#include "app/core/cancellation.h"
#include "landscape/progress.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kMaxBatch = 1024;
constexpr std::int64_t kTargetReadGapNs = 500'000;

struct YieldState {
  std::uint32_t untilRead = 1;  // calls left before the next clock read
  std::uint32_t batch = 1;      // calls between two clock reads
  Clock::time_point lastRead = Clock::now();
  Clock::time_point lastRun = Clock::now();
  UiYieldCounters counters;
};

YieldState& State() {
  static YieldState state;
  return state;
}

}  // namespace

void ProcessPendingEventsRateLimited() {
  YieldState& s = State();
  if (--s.untilRead != 0) return;
  const Clock::time_point now = Clock::now();
  ++s.counters.ClockReads;
  // Aim at one clock read every half millisecond: the batch scales with the
  // call rate of the step under way, so a step that yields rarely after one
  // that yielded often is noticed after one read.
  s.counters.Calls += s.batch;
  const std::int64_t gapNs =
      std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(now - s.lastRead).count());
  const std::int64_t scaled = static_cast<std::int64_t>(s.batch) * kTargetReadGapNs / gapNs;
  s.batch = static_cast<std::uint32_t>(std::clamp<std::int64_t>(scaled, 1, kMaxBatch));
  s.untilRead = s.batch;
  s.lastRead = now;
  if (now - s.lastRun < std::chrono::milliseconds(kYieldIntervalMs)) return;
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  ++s.counters.EventRuns;
  s.lastRun = s.lastRead = Clock::now();
  // A "Cancel" clicked while the events ran stops the operation here, on its
  // own thread, outside any event handler.
  ThrowIfCancelRequested();
}

void InstallUiYieldHook() { landscape::SetYieldHook(&ProcessPendingEventsRateLimited); }

UiYieldCounters YieldCounters() { return State().counters; }

}  // namespace app
