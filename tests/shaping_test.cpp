// Life erosion, sea erosion, terraces, sea level and cyclic edges on small
// hand-made maps, with the progress and yields each step reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "landscape/neighbour_table.h"
#include "shaping_fixture.h"

namespace {

using landscape::kDiagonalWeight;
using landscape::tGLCustomRandomHDS;
using shaping_test::Bits;
using shaping_test::SameBits;
using shaping_test::ScopedYieldHook;
using shaping_test::SmallLandscape;

// --- ErodeByLife -----------------------------------------------------------

struct RaisedCornerCase {
  const char* name;
  bool cyclic;
  float robustness;
};

class LifeOnRaisedCorner : public testing::TestWithParam<RaisedCornerCase> {};

// A map that is 0 everywhere except [0][0] = a.
TEST_P(LifeOnRaisedCorner, CornerAndItsFirstSuccessor) {
  const RaisedCornerCase& c = GetParam();
  const double a = 100, r = c.robustness, w = kDiagonalWeight;
  SmallLandscape m(2, c.cyclic);
  m.land.Robustness = c.robustness;
  m.land.HeightMap[0][0] = static_cast<float>(a);
  m.land.ErodeByLife();

  const double divisor = r + 4 + 4 * w;
  // Without wrapping, the neighbours at (-1,-1), (0,-1) and (-1,0) read [0][0] itself.
  const double corner = c.cyclic ? a * r / divisor : a * (r + 2 + w) / divisor;
  EXPECT_FLOAT_EQ(m.land.HeightMap[0][0], static_cast<float>(corner));

  // [1][0] comes next in the loop order and already reads the smoothed corner, at
  // (-1, 0) and, through the clamp, at (-1, -1); [0][1] has not been visited yet
  // and still holds 0.
  const double successor = c.cyclic ? corner / divisor : corner * (1 + w) / divisor;
  EXPECT_FLOAT_EQ(m.land.HeightMap[1][0], static_cast<float>(successor));
}

INSTANTIATE_TEST_SUITE_P(ErodeByLife, LifeOnRaisedCorner,
                         testing::Values(RaisedCornerCase{"Clamped", false, 1}, RaisedCornerCase{"Wrapped", true, 1},
                                         RaisedCornerCase{"ClampedRobust", false, 100},
                                         RaisedCornerCase{"WrappedFragile", true, 0.01f}),
                         [](const testing::TestParamInfo<RaisedCornerCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ErodeByLife, DivisorIsSummedInSingles) {
  // t is rounded to a single after each addition, in row order; the result lies
  // one unit in the last place away from the single nearest to 7.82845424.
  float t = 1;
  for (int k = 0; k < 8; ++k) t = t + landscape::NeighbourTable[k].weight;
  ASSERT_NE(Bits(t), Bits(7.82845424f));
  SmallLandscape m(2, true);
  m.land.Robustness = 1;
  m.land.HeightMap[0][0] = 100;
  m.land.ErodeByLife();
  EXPECT_EQ(Bits(m.land.HeightMap[0][0]), Bits(100.0f / t));
}

TEST(ErodeByLife, ReadsWrappedNeighboursAcrossTheSeam) {
  // Only [3][2] is raised; on a cyclic map it is the (-1, 0) neighbour of [0][2]
  // and smooths it, on a clamped map it is not.
  for (bool cyclic : {false, true}) {
    SmallLandscape m(2, cyclic);
    m.land.HeightMap[3][2] = 50;
    m.land.ErodeByLife();
    if (cyclic) EXPECT_GT(m.land.HeightMap[0][2], 0.0f);
    else EXPECT_EQ(m.land.HeightMap[0][2], 0.0f);
  }
}

// --- ErodeBySea ------------------------------------------------------------

struct BeachCase {
  const char* name;
  float seaLevel;
  float beachHeight;  // in units of 128 height units
  float height;
  float expected;
};

class SeaErosion : public testing::TestWithParam<BeachCase> {};

TEST_P(SeaErosion, PullsTheBeachTowardsTheSea) {
  const BeachCase& c = GetParam();
  SmallLandscape m(2, true, c.height);
  m.land.SetSeaLevel(c.seaLevel);
  m.land.BeachHeight = c.beachHeight;
  m.land.ErodeBySea();
  EXPECT_EQ(Bits(m.land.HeightMap[2][3]), Bits(c.expected)) << m.land.HeightMap[2][3];
}

constexpr float kBeach10 = 10.0f / 128;  // a beach band of 10 height units each side

INSTANTIATE_TEST_SUITE_P(
    ErodeBySea, SeaErosion,
    testing::Values(BeachCase{"FiveAbove", 0, kBeach10, 5, 1.5f},
                    BeachCase{"TenAboveIsKept", 0, kBeach10, 10, 10},
                    BeachCase{"FourBelow", 0, kBeach10, -4, -1.2f},
                    BeachCase{"TenBelowIsKept", 0, kBeach10, -10, -10},
                    BeachCase{"AtTheSea", 0, kBeach10, 0, 0},
                    BeachCase{"FarAbove", 0, kBeach10, 300, 300},
                    // Sea level 1 lies at 128 height units.
                    BeachCase{"FiveAboveRaisedSea", 1, kBeach10, 133, 129.5f},
                    BeachCase{"FourBelowRaisedSea", 1, kBeach10, 124, 126.8f},
                    BeachCase{"TenAboveRaisedSeaIsKept", 1, kBeach10, 138, 138}),
    [](const testing::TestParamInfo<BeachCase>& info) { return std::string(info.param.name); });

// --- MakeSteps ---------------------------------------------------------------

struct StepCase {
  const char* name;
  float maxHeight;
  float seaLevel;
  int stepCount;
  std::vector<float> heights;
  std::vector<float> expected;
};

class Terraces : public testing::TestWithParam<StepCase> {};

TEST_P(Terraces, RoundToMultiplesOfTheStep) {
  const StepCase& c = GetParam();
  SmallLandscape m(2, true);
  m.land.MaxHeight = c.maxHeight;
  m.land.SetSeaLevel(c.seaLevel);
  m.land.StepCount = c.stepCount;
  for (std::size_t k = 0; k < c.heights.size(); ++k) m.land.HeightMap[k % 5][k / 5] = c.heights[k];
  m.land.MakeSteps();
  for (std::size_t k = 0; k < c.heights.size(); ++k)
    EXPECT_EQ(Bits(m.land.HeightMap[k % 5][k / 5]), Bits(c.expected[k])) << "height " << c.heights[k];
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    MakeSteps, Terraces,
    testing::Values(
        StepCase{"StepTen", 100, 0, 10, {14.9f, 15, 25, 35, -15, 4.9f, 100}, {10, 20, 20, 40, -20, 0, 100}},
        // Sea level 0.15625 lies at 20: step 8, levels still counted from 0.
        StepCase{"LevelsCountFromZeroNotFromTheSea", 100, 0.15625f, 10, {20, 14.9f, 28}, {16, 16, 32}},
        // The sea above MaxHeight: step -10. Level 0 is a whole zero, so both
        // heights next to 0 become 0 x -10 = -0.
        StepCase{"NegativeStep", -100, 0, 10, {4.9f, -4.9f, 15, 25, -15}, {-0.0f, -0.0f, 20, 20, -20}},
        StepCase{"StepCountZeroKeepsHeights", 100, 0, 0, {14.9f, -3}, {14.9f, -3}},
        StepCase{"MaxHeightAtTheSeaKeepsHeights", 128, 1, 10, {14.9f, -3}, {14.9f, -3}},
        StepCase{"UndefinedBoundKeepsHeights", kNaN, 0, 10, {14.9f, -3}, {14.9f, -3}}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// --- LevelSea ----------------------------------------------------------------

struct LevelCase {
  const char* name;
  float seaLevel;
  float transparency;  // in units of 128 height units
  std::vector<float> heights;
  std::vector<float> expected;
};

class SeaFloor : public testing::TestWithParam<LevelCase> {};

TEST_P(SeaFloor, LiftsIntoTheBandUnderTheSurface) {
  const LevelCase& c = GetParam();
  SmallLandscape m(2, true);
  m.land.SetSeaLevel(c.seaLevel);
  m.land.SetSeaTransparency(c.transparency);
  for (std::size_t k = 0; k < c.heights.size(); ++k) m.land.HeightMap[k % 5][k / 5] = c.heights[k];
  m.land.LevelSea();
  for (std::size_t k = 0; k < c.heights.size(); ++k)
    EXPECT_EQ(Bits(m.land.HeightMap[k % 5][k / 5]), Bits(c.expected[k])) << "height " << c.heights[k];
}

INSTANTIATE_TEST_SUITE_P(
    LevelSea, SeaFloor,
    testing::Values(
        LevelCase{"DepthFifty", 0, 50.0f / 128, {-100, -50, -25, 0, 10}, {-1, -1, -0.5f, 0, 10}},
        LevelCase{"NoTransparency", 0, 0, {-0.25f, -300, 0, 1}, {-1, -1, 0, 1}},
        // Sea at 128, transparency 64: 28 under the surface becomes 28 / 64.
        LevelCase{"RaisedSea", 1, 0.5f, {100, 0, 127, 128, 500}, {127.5625f, 127, 127.984375f, 128, 500}}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// --- MatchCyclicEdges --------------------------------------------------------

TEST(MatchCyclicEdges, CopiesFirstRowAndColumnOntoTheLast) {
  SmallLandscape m(3, true);
  const int n = m.land.MapSize;
  for (int x = 0; x <= n; ++x)
    for (int y = 0; y <= n; ++y) m.land.HeightMap[x][y] = static_cast<float>(x * 17 - y * 5 + (x * y) % 7);
  const std::vector<float> before = m.Heights();
  m.land.MatchCyclicEdges();
  for (int k = 0; k <= n; ++k) {
    EXPECT_EQ(m.land.HeightMap[n][k], m.land.HeightMap[0][k]);
    EXPECT_EQ(m.land.HeightMap[k][n], m.land.HeightMap[k][0]);
  }
  EXPECT_EQ(m.land.HeightMap[n][n], before[0]);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) EXPECT_EQ(m.land.HeightMap[x][y], before[x * (n + 1) + y]);
}

// --- Task names, progress and yields -------------------------------------

int gYieldCount = 0;
void CountYield() { ++gYieldCount; }

struct ReportCase {
  const char* name;
  void (tGLCustomRandomHDS::*step)();
  const char* taskName;  // after the step
  int progress;          // after the step
  int yields;            // on a map of 9 x 9 points
};

class StepReport : public testing::TestWithParam<ReportCase> {};

TEST_P(StepReport, NamesProgressAndYields) {
  const ReportCase& c = GetParam();
  SmallLandscape m(3, true, 5);
  m.land.StepCount = 10;
  m.land.TaskName = "Landscape generation";
  m.land.TaskProgress = 7;
  gYieldCount = 0;
  {
    ScopedYieldHook hook(&CountYield);
    (m.land.*c.step)();
  }
  EXPECT_EQ(m.land.TaskName, c.taskName);
  EXPECT_EQ(m.land.TaskProgress, c.progress);
  EXPECT_EQ(gYieldCount, c.yields);
}

INSTANTIATE_TEST_SUITE_P(
    ShapingSteps, StepReport,
    testing::Values(ReportCase{"ErodeByLife", &tGLCustomRandomHDS::ErodeByLife, "Erosion by life", 100, 81},
                    ReportCase{"ErodeBySea", &tGLCustomRandomHDS::ErodeBySea, "Landscape generation", 7, 81},
                    ReportCase{"MakeSteps", &tGLCustomRandomHDS::MakeSteps, "Landscape generation", 7, 0},
                    ReportCase{"LevelSea", &tGLCustomRandomHDS::LevelSea, "Landscape generation", 7, 0},
                    ReportCase{"MatchCyclicEdges", &tGLCustomRandomHDS::MatchCyclicEdges, "Landscape generation", 7,
                               0}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

}  // namespace
