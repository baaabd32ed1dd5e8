/*
 * Checks that each periodic noise function gives the same value at a point and at copies of it
 * shifted by whole periods, in both directions. Gradient noise and fractal Brownian motion must
 * agree to 1e-12. Cell lookup must agree on both distances and on the nearest cell's id. Every
 * case loops over kPoints, so negative coordinates and points on lattice lines are covered.
 */
#include "tools/periodic_noise.h"

#include <gtest/gtest.h>

namespace {

// Points away from and on lattice lines, including negative ones.
constexpr double kPoints[][2] = {{0.3, 0.7}, {5.0, 2.25}, {-3.6, 11.1}, {17.9, -0.4}};

TEST(PeriodicNoise, GradientNoiseRepeatsEveryPeriodBothWays) {
  for (const auto& p : kPoints) {
    const double n = tools::PeriodicGradientNoise(p[0], p[1], 6, 9);
    EXPECT_NEAR(n, tools::PeriodicGradientNoise(p[0] + 6, p[1], 6, 9), 1e-12);
    // The shifts of +6 in x and -12 in y are one and two multiples of the third argument, 6.
    EXPECT_NEAR(n, tools::PeriodicGradientNoise(p[0], p[1] - 12, 6, 9), 1e-12);
  }
}

TEST(PeriodicNoise, FbmRepeatsEveryImageSize) {
  const tools::FbmSettings settings{3, 5, 0.5, 4};
  for (const auto& p : kPoints) {
    const double n = tools::PeriodicFbm(p[0] * 10, p[1] * 10, 256, settings);
    EXPECT_NEAR(n, tools::PeriodicFbm(p[0] * 10 + 256, p[1] * 10, 256, settings), 1e-12);
    // The shift of 512 is two image sizes of 256, so a wrap across more than one period is also
    // tested.
    EXPECT_NEAR(n, tools::PeriodicFbm(p[0] * 10, p[1] * 10 + 512, 256, settings), 1e-12);
  }
}

TEST(PeriodicNoise, CellsRepeatEveryPeriodWithTheSameNearestCell) {
  for (const auto& p : kPoints) {
    const tools::CellDistances a = tools::PeriodicCells(p[0], p[1], 5, 3);
    const tools::CellDistances b = tools::PeriodicCells(p[0] - 5, p[1] + 10, 5, 3);
    EXPECT_NEAR(a.nearest, b.nearest, 1e-9);
    EXPECT_NEAR(a.second, b.second, 1e-9);
    EXPECT_EQ(a.id, b.id);
    // The nearest distance must never exceed the second one, whatever the shift.
    EXPECT_LE(a.nearest, a.second);
  }
}

}  // namespace
