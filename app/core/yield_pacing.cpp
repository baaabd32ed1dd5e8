#include "app/core/yield_pacing.h"

#include <algorithm>

namespace app {

void YieldPacing::Read() {
  const Clock::time_point now = Clock::now();
  ++reads_;
  calls_ += batch_;
  // The batch scales with the call rate of the step under way, so that a step
  // that yields rarely after one that yielded often is noticed after one read.
  const std::int64_t gapNs =
      std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastRead_).count());
  const std::int64_t scaled = static_cast<std::int64_t>(batch_) * kReadGap.count() / gapNs;
  batch_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(scaled, 1, kMostCallsPerRead));
  untilRead_ = batch_;
  lastRead_ = now;
}

}  // namespace app
