#include "app/ui_yield.h"

#include <QCoreApplication>
#include <chrono>

#include "landscape/progress.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kMinBatch = 1;
constexpr std::uint32_t kMaxBatch = 1u << 16;
constexpr auto kTargetReadGap = std::chrono::microseconds(500);

struct YieldState {
  std::uint32_t untilRead = kMinBatch;  // calls left before the next clock read
  std::uint32_t batch = kMinBatch;      // calls between two clock reads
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
  // Aim at one clock read every half millisecond: calls come faster or slower
  // depending on the step under way.
  s.counters.Calls += s.batch;
  const auto gap = now - s.lastRead;
  if (gap < kTargetReadGap / 2 && s.batch < kMaxBatch) {
    s.batch *= 2;
  } else if (gap > kTargetReadGap * 2 && s.batch > kMinBatch) {
    s.batch /= 2;
  }
  s.untilRead = s.batch;
  s.lastRead = now;
  if (now - s.lastRun < std::chrono::milliseconds(kYieldIntervalMs)) return;
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  ++s.counters.EventRuns;
  s.lastRun = s.lastRead = Clock::now();
}

void InstallUiYieldHook() { landscape::SetYieldHook(&ProcessPendingEventsRateLimited); }

UiYieldCounters YieldCounters() { return State().counters; }

}  // namespace app
