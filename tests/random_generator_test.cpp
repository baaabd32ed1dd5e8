/*
 * Tests the program's linear congruential generator. Each Random() sets RandSeed to RandSeed *
 * 134775813 + 1 modulo 2^32 and returns the new state divided by 2^32. SeedRandom discards 50
 * draws after setting the state. RandomJump gives the state k draws ahead. DrawFromState sends the
 * calling thread's draws to a caller's state for as long as it lives.
 */
#include <gtest/gtest.h>

#include <thread>

#include "landscape/random_generator.h"

using landscape::Random;
using landscape::RandSeed;

TEST(RandomGenerator, EachDrawAdvancesTheStateAndScalesItToTheUnitInterval) {
  RandSeed = 0;
  EXPECT_EQ(Random(), 1.0 / 4294967296.0);
  EXPECT_EQ(RandSeed, 1u);
  // From state 1: 1 * 134775813 + 1 = 134775814.
  EXPECT_EQ(Random(), 134775814.0 / 4294967296.0);
  // Wraps modulo 2^32.
  RandSeed = 0xFFFFFFFFu;
  const double r = Random();
  EXPECT_EQ(RandSeed, static_cast<std::uint32_t>(0xFFFFFFFFull * 134775813ull + 1ull));
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1.0);
}

TEST(RandomGenerator, SeedingThrowsFiftyDrawsAway) {
  RandSeed = 12345;
  for (int i = 0; i < 50; ++i) Random();
  const std::uint32_t expected = RandSeed;
  landscape::SeedRandom(12345);
  EXPECT_EQ(RandSeed, expected);
  // -1 seeds the same state as 0xFFFFFFFF, checked against fifty draws from that state.
  landscape::SeedRandom(-1);  // negative seeds are the same 32 bits
  RandSeed = 0xFFFFFFFFu;
  for (int i = 0; i < 50; ++i) Random();
  const std::uint32_t fromBits = RandSeed;
  landscape::SeedRandom(-1);
  EXPECT_EQ(RandSeed, fromBits);
}

TEST(RandomGenerator, AJumpOfKStepsLandsWhereKDrawsDo) {
  // 65536 * 3 + 7 = 196615 draws.
  for (std::uint64_t k : {0ull, 1ull, 2ull, 3ull, 1000ull, 65536ull * 3 + 7}) {
    RandSeed = 987654321u;
    for (std::uint64_t d = 0; d < k; ++d) Random();
    EXPECT_EQ(landscape::RandomJump::Steps(k).Apply(987654321u), RandSeed) << k << " draws";
  }
}

TEST(RandomGenerator, DrawsFromAStateOfTheirOwnWhileTheScopeLives) {
  RandSeed = 5;
  std::uint32_t own = 100;
  {
    const landscape::DrawFromState redirected(own);
    const double r = Random();
    EXPECT_EQ(own, 100u * 134775813u + 1u);
    EXPECT_EQ(r, landscape::DrawnNumber(own));
    // Another thread still draws from the program's generator.
    std::thread([] { Random(); }).join();
  }
  // The other thread advanced the global state once, from 5, so the redirection held only on this
  // thread.
  EXPECT_EQ(RandSeed, 5u * 134775813u + 1u);
  Random();
  EXPECT_EQ(own, 100u * 134775813u + 1u) << "the scope has ended";
}
