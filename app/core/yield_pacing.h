#pragma once
// How a yield hook paces itself. The engine may call its hook millions of
// times per build, so a call usually only counts down; the clock is read once
// per batch of calls (at most kMostCallsPerRead), and the batch follows the
// engine's call rate so that reads come about every half millisecond, whether
// a step yields per point or per row. What a hook does at a read is its own:
// the window's runs the event loop when enough time has passed, the build
// worker's publishes the step's progress and looks at its job's cancel request.
#include <chrono>
#include <cstdint>

namespace app {

class YieldPacing {
 public:
  using Clock = std::chrono::steady_clock;

  // The most calls between two reads of the clock.
  static constexpr std::uint32_t kMostCallsPerRead = 1024;
  // The time between two reads the batch aims at.
  static constexpr std::chrono::nanoseconds kReadGap{500'000};

  // The first call reads the clock.
  constexpr YieldPacing() = default;

  // Counts one call; true when the clock has been read for it (Now() says
  // when), which happens every batch of calls.
  bool ReadClockNow() {
    if (--untilRead_ != 0) return false;
    Read();
    return true;
  }
  // When the clock was last read.
  Clock::time_point Now() const { return lastRead_; }
  // The time since the last read was spent outside the engine (running the
  // event loop, say): the batch is not shortened for it.
  void ResumeAt(Clock::time_point now) { lastRead_ = now; }

  // Calls counted at the reads so far, and the reads.
  std::uint64_t Calls() const { return calls_; }
  std::uint64_t Reads() const { return reads_; }

 private:
  void Read();

  std::uint32_t untilRead_ = 1;  // calls left before the next read
  std::uint32_t batch_ = 1;      // calls between two reads
  Clock::time_point lastRead_{};
  std::uint64_t calls_ = 0;
  std::uint64_t reads_ = 0;
};

}  // namespace app
