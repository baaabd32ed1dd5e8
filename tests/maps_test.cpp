#include <gtest/gtest.h>

#include <new>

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
