#include <gtest/gtest.h>

#include <cmath>

#include "shading_fixture.h"

namespace {

using shading_test::Bits;
using shading_test::ShadedLandscape;
using shading_test::YieldRecorder;

TEST(Normals, LevelGroundPointsStraightUpEverywhereOnBothEdgeRules) {
  for (bool cyclic : {false, true}) {
    ShadedLandscape s(8, cyclic);
    s.SetHeights([](int, int) { return 250.0f; });
    s.land.ComputeNormals();
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        const platform::TVector4f n = s.land.NormalMap[i][j];
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.y, 1.0f);
        EXPECT_EQ(n.z, 0.0f);
        EXPECT_EQ(n.w, 0.0f);
      }
  }
}

// A plane rising along one map axis: every interior normal is the plane's unit
// normal. Heights are scaled by Sy / 128 and the second map axis by Sz.
struct PlaneCase {
  bool alongFirstIndex;
  float sy, sz;
  float rise;  // height units per cell
  float nx, ny, nz;
};

TEST(Normals, PlaneUsesSyForHeightsAndSzForTheSecondAxis) {
  const PlaneCase cases[] = {
      {true, 1, 1, 128, -0.70710678f, 0.70710678f, 0},
      {false, 1, 2, 256, 0, 0.70710678f, -0.70710678f},
      {false, 0.5f, 2, 256, 0, 0.89442719f, -0.44721360f},  // (0, 2, -1) / sqrt 5
      {true, 2, 4, 64, -0.70710678f, 0.70710678f, 0},
  };
  for (const PlaneCase& c : cases) {
    ShadedLandscape s(8);
    s.renderer.Scale = {1, c.sy, c.sz};
    s.SetHeights([&](int i, int j) { return c.rise * static_cast<float>(c.alongFirstIndex ? i : j); });
    s.land.ComputeNormals();
    for (int i = 1; i < 8; ++i)
      for (int j = 1; j < 8; ++j) {
        const platform::TVector4f n = s.land.NormalMap[i][j];
        EXPECT_NEAR(n.x, c.nx, 1e-6f);
        EXPECT_NEAR(n.y, c.ny, 1e-6f);
        EXPECT_NEAR(n.z, c.nz, 1e-6f);
        EXPECT_EQ(n.w, 0.0f);
      }
  }
}

TEST(Normals, AreMeansOfUnitNormalsShorterThanOneOnARidge) {
  ShadedLandscape s(8);
  s.SetHeights([](int i, int) { return 128.0f * static_cast<float>(std::abs(i - 4)); });
  s.land.ComputeNormals();
  const platform::TVector4f ridge = s.land.NormalMap[4][4];
  // Two triangles lean each way: the mean of (+-1, 1, 0) / sqrt 2 is (0, 0.7071, 0).
  EXPECT_NEAR(ridge.x, 0.0f, 1e-7f);
  EXPECT_NEAR(ridge.y, 0.70710678f, 1e-6f);
  EXPECT_NEAR(ridge.z, 0.0f, 1e-7f);
  const platform::TVector4f flank = s.land.NormalMap[2][4];
  EXPECT_NEAR(std::sqrt(flank.x * flank.x + flank.y * flank.y + flank.z * flank.z), 1.0f, 1e-6f);
}

TEST(Normals, NeighboursComeThroughTheEdgeRule) {
  // Heights that differ everywhere, with the last row and column repeating the
  // first as after the cyclic edge match: on a cyclic map the last column wraps
  // to the first, so both get the same normals.
  ShadedLandscape cyclic(8, true);
  cyclic.SetHeights([](int i, int j) { return static_cast<float>(((i % 8) * 37 + (j % 8) * 11) % 23) * 9.0f; });
  cyclic.land.ComputeNormals();
  for (int j = 0; j <= 8; ++j) {
    EXPECT_EQ(Bits(cyclic.land.NormalMap[8][j].x), Bits(cyclic.land.NormalMap[0][j].x));
    EXPECT_EQ(Bits(cyclic.land.NormalMap[8][j].y), Bits(cyclic.land.NormalMap[0][j].y));
    EXPECT_EQ(Bits(cyclic.land.NormalMap[8][j].z), Bits(cyclic.land.NormalMap[0][j].z));
  }
  // On a bounded map the edge point stands in for its missing neighbour: a ramp
  // along the first index gives the edge points half the interior tilt.
  ShadedLandscape bounded(8);
  bounded.SetHeights([](int i, int) { return 128.0f * static_cast<float>(i); });
  bounded.land.ComputeNormals();
  const platform::TVector4f edge = bounded.land.NormalMap[0][4];
  // Two triangles see the ramp (-1, 1, 0) / sqrt 2, two see level ground (0, 1, 0).
  EXPECT_NEAR(edge.x, -0.35355339f, 1e-6f);
  EXPECT_NEAR(edge.y, 0.5f + 0.35355339f, 1e-6f);
}

TEST(Normals, ReportProgressPerRowAndYieldPerPoint) {
  ShadedLandscape s(8);
  YieldRecorder recorder(s.land);
  s.land.ComputeNormals();
  EXPECT_EQ(recorder.Count("Normal computation"), 81);
  EXPECT_EQ(recorder.ProgressSteps("Normal computation"),
            (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88, 100}));
}

}  // namespace
