// The engine's yields: a hook that asks for every yield sees each one, also
// those counted together; a paced hook follows the rate the yields come at;
// a hook belongs to the thread that installed it.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "landscape/progress.h"

namespace {

using Clock = std::chrono::steady_clock;

int gRuns = 0;
int gThrowAt = -1;
void Count() {
  if (++gRuns == gThrowAt) throw std::runtime_error("stop");
}
void RemoveItself() {
  ++gRuns;
  landscape::SetYieldHook(nullptr);
}

class YieldHook : public testing::Test {
 protected:
  void SetUp() override { gRuns = 0, gThrowAt = -1; }
  void TearDown() override { landscape::SetYieldHook(nullptr); }
};

TEST_F(YieldHook, EveryYieldSeesEachYieldAlsoThoseCountedTogether) {
  landscape::SetYieldHook(&Count);
  landscape::YieldToUserInterface();
  landscape::YieldToUserInterfaceTimes(5);
  landscape::YieldToUserInterfaceTimes(0);
  landscape::YieldToUserInterface();
  EXPECT_EQ(gRuns, 7);
  EXPECT_EQ(landscape::YieldCountsOfThisThread().Yields, 7u);
}

TEST_F(YieldHook, AThrowInTheMidstOfCountedYieldsLeavesTheCountRight) {
  landscape::SetYieldHook(&Count);
  gThrowAt = 3;
  EXPECT_THROW(landscape::YieldToUserInterfaceTimes(5), std::runtime_error);
  landscape::YieldToUserInterface();  // the yield after the throw runs the hook once
  EXPECT_EQ(gRuns, 4);
}

TEST_F(YieldHook, AHookThatRemovesItselfIsNotRunAgain) {
  landscape::SetYieldHook(&RemoveItself);
  landscape::YieldToUserInterfaceTimes(5);
  landscape::YieldToUserInterface();
  EXPECT_EQ(gRuns, 1);
}

TEST_F(YieldHook, BelongsToTheThreadThatInstalledIt) {
  landscape::SetYieldHook(&Count);
  std::thread other([] {
    for (int i = 0; i < 1000; ++i) landscape::YieldToUserInterface();
  });
  other.join();
  EXPECT_EQ(gRuns, 0);
  landscape::YieldToUserInterface();
  EXPECT_EQ(gRuns, 1);
}

TEST_F(YieldHook, PacedRunsSeldomForFastYieldsAndNoticesASlowStepSoon) {
  landscape::SetYieldHook(&Count, landscape::YieldPace::Paced);
  const Clock::time_point start = Clock::now();
  long long yields = 0;
  while (Clock::now() - start < std::chrono::milliseconds(30)) {  // a step that yields per point
    for (int i = 0; i < 1000; ++i) landscape::YieldToUserInterface();
    yields += 1000;
  }
  EXPECT_GE(gRuns, 2);
  EXPECT_LT(gRuns * 50LL, yields);
  EXPECT_EQ(landscape::YieldCountsOfThisThread().HookRuns, static_cast<std::uint64_t>(gRuns));

  const int runsBefore = gRuns;
  int slowYields = 0;
  while (gRuns < runsBefore + 2 && slowYields < 5000) {  // a step that yields per row
    const Clock::time_point row = Clock::now();
    while (Clock::now() - row < std::chrono::microseconds(100)) {
    }
    landscape::YieldToUserInterface();
    ++slowYields;
  }
  // The first run after the change comes at the end of the batch the fast
  // step set (at most 1024 yields); from then on the batch fits the slow step.
  EXPECT_LE(slowYields, 1024 + 20);
}

TEST_F(YieldHook, APacedHookRunsAtTheFirstYieldOfANewStep) {
  landscape::SetYieldHook(&Count, landscape::YieldPace::Paced);
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < std::chrono::milliseconds(5))
    for (int i = 0; i < 1000; ++i) landscape::YieldToUserInterface();
  const int runs = gRuns;
  landscape::RestartYieldPacing();
  landscape::YieldToUserInterface();
  EXPECT_EQ(gRuns, runs + 1);
}

TEST_F(YieldHook, WithoutAHookYieldsDoNothing) {
  landscape::SetYieldHook(&Count);
  landscape::SetYieldHook(nullptr);
  landscape::YieldToUserInterfaceTimes(1'000'000);
  landscape::YieldToUserInterface();
  EXPECT_EQ(gRuns, 0);
  EXPECT_EQ(landscape::YieldCountsOfThisThread().HookRuns, 0u);
}

}  // namespace
