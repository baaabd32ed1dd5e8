#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "landscape/fresh_blocks.h"
#include "landscape/maps.h"
#include "landscape/memory_budget.h"

using landscape::tMapOfSingle;
using landscape::tMapOfVector;

TEST(SquareMap, GrowingKeepsSurvivingCellsAndZeroesNewOnes) {
  tMapOfSingle map;
  map.Resize(3);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) map[x][y] = static_cast<float>(10 * x + y + 1);
  map.Resize(5);
  ASSERT_EQ(map.Side(), 5);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) {
      const float expected = (x < 3 && y < 3) ? static_cast<float>(10 * x + y + 1) : 0.0f;
      EXPECT_EQ(map[x][y], expected) << x << "," << y;
    }
}

TEST(SquareMap, ShrinkingKeepsTheCellsThatRemain) {
  tMapOfSingle map;
  map.Resize(4);
  map[1][2] = 7;
  map[3][3] = 9;
  map.Resize(2);
  map.Resize(4);
  EXPECT_EQ(map[1][2], 0.0f);  // lost when the map was 2 x 2
  EXPECT_EQ(map[3][3], 0.0f);
  map[1][1] = 5;
  map.Resize(3);
  EXPECT_EQ(map[1][1], 5.0f);
}

TEST(SquareMap, ReleaseEmptiesAndVectorsStartAtZero) {
  tMapOfVector normals;
  normals.Resize(2);
  EXPECT_EQ(normals[1][1].x, 0.0f);
  EXPECT_EQ(normals[1][1].w, 0.0f);
  normals.Release();
  EXPECT_TRUE(normals.Empty());
  EXPECT_EQ(normals.Side(), 0);
}

TEST(SquareMap, AMapLargerThanMemoryFailsAndLeavesTheOldOne) {
  tMapOfSingle map;
  map.Resize(3);
  map[2][2] = 4;
  EXPECT_THROW(map.Resize(1 << 25), std::bad_alloc);
  EXPECT_EQ(map.Side(), 3);
  EXPECT_EQ(map[2][2], 4.0f);
}

TEST(MemoryBudget, OverflowingSizesAreRefused) {
  EXPECT_THROW(landscape::EnsureAllocatable(~std::size_t{0}, 16), std::bad_alloc);
  EXPECT_NO_THROW(landscape::EnsureAllocatable(1000, 4));
}

// Blocks readied on another thread: each size taken once, in the order asked
// for, all zero; a size that was not asked for, or one the memory cannot hold
// (and every one after it), comes back empty, never as a failure.
TEST(FreshBlocks, BlocksComeZeroedOnceEachAndTheUnmakeableEmpty) {
  constexpr std::size_t kLarge = std::size_t{5} << 20, kSmall = 1000;
  const std::size_t kTooLarge = std::size_t{1} << 62;
  landscape::FreshBlocks blocks({kLarge, kSmall, kLarge, kTooLarge, kSmall});
  for (std::size_t bytes : {kLarge, kLarge, kSmall}) {
    const platform::LargeBlock block = blocks.Take(bytes);
    ASSERT_EQ(block.Bytes(), bytes);
    const auto* b = static_cast<const unsigned char*>(block.Data());
    EXPECT_TRUE(std::all_of(b, b + bytes, [](unsigned char c) { return c == 0; }));
  }
  EXPECT_EQ(blocks.Take(kLarge).Bytes(), 0u) << "both taken";
  EXPECT_EQ(blocks.Take(12345).Bytes(), 0u);
  EXPECT_EQ(blocks.Take(kTooLarge).Bytes(), 0u);
  EXPECT_EQ(blocks.Take(kSmall).Bytes(), 0u) << "after a block that failed";
}

TEST(FreshBlocks, BlocksNotTakenGoWithoutWaitingForAllToBeMade) {
  landscape::FreshBlocks blocks(std::vector<std::size_t>(16, std::size_t{32} << 20));
  EXPECT_EQ(blocks.Take(std::size_t{32} << 20).Bytes(), std::size_t{32} << 20);
}

// A map takes a fresh block of exactly its cells' size, and makes its own
// otherwise.
TEST(SquareMap, ResizingTakesAFreshBlockOnlyOfItsSize) {
  tMapOfSingle map;
  platform::LargeBlock fresh(tMapOfSingle::BytesFor(600));
  const void* cells = fresh.Data();
  map.Resize(600, std::move(fresh));
  EXPECT_EQ(map.Data(), cells);
  tMapOfSingle other;
  other.Resize(601, platform::LargeBlock(tMapOfSingle::BytesFor(600)));
  EXPECT_EQ(other.Side(), 601);
  EXPECT_EQ(other[600][600], 0.0f);
}
