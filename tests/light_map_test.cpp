#include <gtest/gtest.h>

#include <cmath>

#include "landscape/neighbour_table.h"
#include "shading_fixture.h"

namespace {

using shading_test::Bits;
using shading_test::PanelLight;
using shading_test::ShadedLandscape;
using shading_test::YieldRecorder;

// Light travelling along the first map index (towards lower indices), sinking
// slightly: level ground is lit, and the shadow march climbs 0.128 height units
// per step of about one cell.
const platform::TVector4f kLowLightAlongX{-1, -0.001f, 0, 0};

TEST(LightMap, LevelGroundUnderOverheadLightIsOneEverywhere) {
  ShadedLandscape s(8, true);
  s.land.LightDirection = {0, -1, 0, 0};
  s.land.Shadows = true;
  s.Light();
  ASSERT_EQ(s.land.LightMap.Side(), 9);
  for (float v : s.LightValues()) EXPECT_EQ(v, 1.0f);
}

TEST(LightMap, LevelGroundUnderThePanelsSunGetsTheCosineOfItsHeight) {
  for (int position : {0, 3, 7, 10}) {
    const double p = position / 10.0;
    ShadedLandscape s(8, true);
    s.land.SetLightDirection(PanelLight(p));
    s.land.Shadows = true;
    s.land.TextureScale = 2;
    s.land.LightSmoothing = false;
    s.Light();
    const std::vector<float> values = s.LightValues();
    ASSERT_EQ(values.size(), 18u * 18u);
    const float expected = static_cast<float>(std::sqrt(1 - p * p) / std::sqrt(1 + p * p));
    EXPECT_NEAR(values[0], expected, 1e-7f) << "p = " << p;
    for (float v : values) EXPECT_EQ(Bits(v), Bits(values[0]));
  }
}

TEST(LightMap, MirroredSlopesGetEqualLight) {
  // Light travelling horizontally along the first index: a slope facing it and
  // the same slope facing away make the angles theta and 180 - theta with it.
  ShadedLandscape facing(16), away(16);
  facing.SetHeights([](int i, int j) { return 40.0f * static_cast<float>(i) + 3.0f * static_cast<float>(j * j); });
  away.SetHeights([](int i, int j) { return -40.0f * static_cast<float>(i) + 3.0f * static_cast<float>(j * j); });
  for (ShadedLandscape* s : {&facing, &away}) {
    s->land.LightDirection = {-1, 0, 0, 0};
    s->land.LightSmoothing = false;
    s->Light();
  }
  for (int i = 1; i < 16; ++i)
    for (int j = 1; j < 16; ++j) {
      EXPECT_GT(facing.land.LightMap[i][j], 0.1f);
      EXPECT_EQ(Bits(facing.land.LightMap[i][j]), Bits(away.land.LightMap[i][j])) << i << "," << j;
    }
}

// A bumpy landscape whose direct light differs from texel to texel.
void Bumps(ShadedLandscape& s) {
  s.SetHeights([](int i, int j) {
    return static_cast<float>(std::sin(i * 0.9) * 300 + std::cos(j * 1.3) * 200 + ((i * 7 + j * 3) % 5) * 20);
  });
  s.land.SetLightDirection(PanelLight(0.3));
}

TEST(LightMap, TextureScaleOneRunsNoSmoothingPass) {
  ShadedLandscape smooth(8), plain(8);
  for (ShadedLandscape* s : {&smooth, &plain}) Bumps(*s);
  plain.land.LightSmoothing = false;
  plain.Light();
  YieldRecorder recorder(smooth.land);
  smooth.Light();
  EXPECT_EQ(smooth.LightValues(), plain.LightValues());
  EXPECT_EQ(smooth.land.TaskName, "Light-map smoothing");
  EXPECT_EQ(smooth.land.TaskProgress, 0);
  EXPECT_EQ(recorder.Count("Light-map smoothing"), 0);
}

TEST(LightMap, SmoothingWorksInPlaceAndKeepsTheOuterRing) {
  ShadedLandscape smooth(8), plain(8);
  for (ShadedLandscape* s : {&smooth, &plain}) {
    Bumps(*s);
    s->land.TextureScale = 2;
  }
  plain.land.LightSmoothing = false;
  plain.Light();
  smooth.Light();
  const landscape::tMapOfSingle& before = plain.land.LightMap;
  const landscape::tMapOfSingle& after = smooth.land.LightMap;
  // The first texel visited reads unsmoothed values only; the next one down the
  // column reads the new value of the first.
  auto smoothed = [&](int r, int c, float newAbove) {
    float s = 0;
    for (const landscape::NeighbourRow& row : landscape::NeighbourTable) {
      const float v = (row.di == -1 && row.dj == 0) ? newAbove : before[r + row.di][c + row.dj];
      s = static_cast<float>(s + static_cast<long double>(v) * row.weight);
    }
    return static_cast<float>(s / 8.82845424975251L);
  };
  const float first = smoothed(1, 1, before[0][1]);
  EXPECT_EQ(Bits(after[1][1]), Bits(first));
  EXPECT_EQ(Bits(after[2][1]), Bits(smoothed(2, 1, first)));
  EXPECT_NE(after[2][1], smoothed(2, 1, before[1][1]));
}

TEST(LightMap, TextureScaleFourSmoothsThreeTimesInsideTheOuterRing) {
  ShadedLandscape smooth(8), plain(8);
  for (ShadedLandscape* s : {&smooth, &plain}) {
    Bumps(*s);
    s->land.TextureScale = 4;
  }
  plain.land.LightSmoothing = false;
  plain.Light();
  YieldRecorder recorder(smooth.land);
  smooth.Light();
  const int n = 36;
  ASSERT_EQ(smooth.land.LightMap.Side(), n);
  int changed = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const bool ring = r == 0 || c == 0 || r == n - 1 || c == n - 1;
      if (ring) {
        EXPECT_EQ(Bits(smooth.land.LightMap[r][c]), Bits(plain.land.LightMap[r][c])) << r << "," << c;
      } else {
        changed += smooth.land.LightMap[r][c] != plain.land.LightMap[r][c];
      }
    }
  EXPECT_GT(changed, 34 * 34 / 2);
  EXPECT_EQ(recorder.Count("Light-map smoothing"), 3 * 34 * 34);
  EXPECT_EQ(recorder.ProgressSteps("Light-map smoothing"), (std::vector<int>{25, 50, 75}));
}

TEST(LightMap, LargeMapsSmoothOnBothCoresWithTheSameYields) {
  ShadedLandscape s(64);
  Bumps(s);
  s.land.TextureScale = 4;
  s.land.Shadows = true;
  s.land.ComputeNormals();
  YieldRecorder recorder(s.land);
  s.land.ComputeLightMap();
  const int inner = 65 * 4 - 2;
  EXPECT_EQ(recorder.Count("Light-map smoothing"), 3 * inner * inner);
  EXPECT_EQ(recorder.ProgressSteps("Light-map smoothing"), (std::vector<int>{25, 50, 75}));
  int inFirstPass = 0;
  for (const auto& y : recorder.Yields()) inFirstPass += y.first == "Light-map smoothing" && y.second == 25;
  EXPECT_EQ(inFirstPass, inner * inner);
}

// Heights 0 with a wall across the map at column wall.
void Wall(ShadedLandscape& s, int wall, float height) {
  s.SetHeights([=](int i, int) { return i == wall ? height : 0.0f; });
  s.land.LightDirection = kLowLightAlongX;
  s.land.Shadows = true;
  s.land.LightSmoothing = false;
}

bool Shadowed(const ShadedLandscape& s, int i, int j) {
  const int ts = s.land.TextureScale;
  for (int r = i * ts; r < (i + 1) * ts; ++r)
    for (int c = j * ts; c < (j + 1) * ts; ++c)
      if (s.land.LightMap[r][c] != 0) return false;
  return true;
}

TEST(Shadows, AWallShadowsPointsItsRayReachesWithinTheMarch) {
  // Scale x 0.5 halves the cells per step: the march of R = 45 steps covers
  // about 22 cells of a 32-cell map.
  ShadedLandscape s(32);
  s.land.TextureScale = 2;
  s.renderer.Scale = {0.5f, 1, 1};
  Wall(s, 30, 1000);
  s.Light();
  EXPECT_TRUE(Shadowed(s, 29, 5));   // reached at step 2
  EXPECT_TRUE(Shadowed(s, 20, 5));   // about 20 steps
  EXPECT_TRUE(Shadowed(s, 9, 5));    // about 42 steps
  EXPECT_FALSE(Shadowed(s, 6, 5));   // about 48 steps: beyond R
  EXPECT_FALSE(Shadowed(s, 2, 5));
  EXPECT_FALSE(Shadowed(s, 30, 5));  // the wall itself
  EXPECT_FALSE(Shadowed(s, 31, 5));  // behind the wall, towards the light
  EXPECT_GT(s.land.LightMap[2 * 2][5 * 2], 0.0f);
}

TEST(Shadows, TheFirstStepIsNeverSampledAndLowRidgesAreOverflown) {
  ShadedLandscape s(32);
  Wall(s, 20, 1000);
  s.Light();
  EXPECT_FALSE(Shadowed(s, 19, 3));  // the wall only at step 1
  EXPECT_TRUE(Shadowed(s, 18, 3));   // the wall at step 2

  ShadedLandscape low(32);
  Wall(low, 20, 1);  // the ray climbs 0.128 a step
  low.Light();
  EXPECT_TRUE(Shadowed(low, 17, 3));   // ray at 0.384 when it meets the ridge
  EXPECT_FALSE(Shadowed(low, 10, 3));  // ray at 1.28 passes over
}

TEST(Shadows, MapSizeOneHasNoMarchAndMapSizeTwoSamplesStepsTwoAndThree) {
  ShadedLandscape one(1);
  Wall(one, 1, 1000);
  one.Light();
  EXPECT_FALSE(Shadowed(one, 0, 0));

  ShadedLandscape two(2);
  Wall(two, 2, 1000);
  two.Light();
  EXPECT_TRUE(Shadowed(two, 0, 0));
  EXPECT_TRUE(Shadowed(two, 0, 2));

  // Step 3 alone: the wall 3 cells away on a scale that moves one cell a step.
  ShadedLandscape three(2);
  three.renderer.Scale = {2.0f / 3.0f, 1, 1};
  Wall(three, 2, 1000);
  three.Light();
  EXPECT_TRUE(Shadowed(three, 0, 1));  // step 2 reads 1.33 -> column 1, step 3 reads column 2
}

TEST(Shadows, CyclicMapsCastShadowsAcrossTheSeamBoundedOnesReadTheEdge) {
  // A low ridge in column 1: on a cyclic map points in columns 13 and 14 meet
  // it three and four cells on, past the seam, while the ray is still below it;
  // a bounded map repeats its level edge instead.
  for (bool cyclic : {true, false}) {
    ShadedLandscape s(16, cyclic);
    Wall(s, 1, 1);
    s.Light();
    EXPECT_EQ(Shadowed(s, 14, 7), cyclic);
    EXPECT_EQ(Shadowed(s, 13, 7), cyclic);
    EXPECT_FALSE(Shadowed(s, 2, 7));  // meets it after 15 steps, far above it
  }
  // A wall at the bounded map's edge stands for all the ground beyond it.
  ShadedLandscape edge(16);
  Wall(edge, 16, 1000);
  edge.Light();
  EXPECT_TRUE(Shadowed(edge, 3, 7));
}

TEST(Shadows, HorizontalLightLeavesLevelGroundDarkWithoutMarching) {
  ShadedLandscape level(16);
  level.land.SetLightDirection(PanelLight(1));  // horizontal: level ground gets 0
  level.land.Shadows = true;
  YieldRecorder recorder(level.land);
  level.Light();
  EXPECT_EQ(recorder.Count("Shadow casting"), 0);
  for (float v : level.LightValues()) EXPECT_EQ(v, 0.0f);
}

TEST(Shadows, YieldOncePerShadowedPoint) {
  ShadedLandscape s(16);
  Wall(s, 10, 1000);
  YieldRecorder recorder(s.land);
  s.Light();
  int shadowed = 0;
  for (int i = 0; i <= 16; ++i)
    for (int j = 0; j <= 16; ++j) shadowed += Shadowed(s, i, j);
  EXPECT_GT(shadowed, 0);
  EXPECT_EQ(recorder.Count("Shadow casting"), shadowed);
}

TEST(LightMap, ReportsItsStepsProgressAndYields) {
  ShadedLandscape s(8);
  Bumps(s);
  s.land.TextureScale = 2;
  s.land.Shadows = true;
  s.land.ComputeNormals();
  YieldRecorder recorder(s.land);
  s.land.ComputeLightMap();
  EXPECT_EQ(recorder.Count("Light-map computation"), 81);
  EXPECT_EQ(recorder.ProgressSteps("Light-map computation"),
            (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88, 100}));
  EXPECT_EQ(recorder.Count("Light-map smoothing"), 16 * 16);
  EXPECT_EQ(recorder.ProgressSteps("Light-map smoothing"), std::vector<int>{50});
}

TEST(LightMap, MapSizeZeroChangesNothing) {
  ShadedLandscape s(8);
  s.land.SetMapSize(0);
  s.land.TaskName = "before";
  s.land.ComputeLightMap();
  EXPECT_EQ(s.land.TaskName, "before");
  EXPECT_TRUE(s.land.LightMap.Empty());
}

TEST(LightMap, ResetGivesOneEverywhereAtTextureResolution) {
  ShadedLandscape s(8);
  s.land.TextureScale = 4;
  s.land.TaskName = "kept";
  s.land.TaskProgress = 42;
  s.land.ResetLightMap();
  EXPECT_EQ(s.land.LightMap.Side(), 36);
  for (float v : s.LightValues()) EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(s.land.TaskName, "kept");
  EXPECT_EQ(s.land.TaskProgress, 42);
}

TEST(LightMap, RefusesATextureScaleBelowOne) {
  ShadedLandscape s(8);
  s.land.TextureScale = 0;
  s.land.ComputeNormals();
  EXPECT_THROW(s.land.ComputeLightMap(), std::invalid_argument);
  EXPECT_THROW(s.land.ResetLightMap(), std::invalid_argument);
}

}  // namespace
