// Rain erosion: single drops on hand-made maps, whole runs against the walk
// written out literally, and the step's progress and yields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/core/parameter_copy.h"
#include "landscape/neighbour_table.h"
#include "shaping_fixture.h"

namespace {

using landscape::NeighbourTable;
using landscape::tGLCustomRandomHDS;
using shaping_test::Bits;
using shaping_test::SameBits;
using shaping_test::ScopedYieldHook;
using shaping_test::SmallLandscape;

// The walk as the algorithm reads: every altitude through RelativeAltitude and
// its edge rule, the modulo and the products written out. Slow and plain, it is
// the yardstick for the fast walk.
void LiteralErodeByRain(tGLCustomRandomHDS& l) {
  const int n = l.MapSize;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      int x = i, y = j;
      float e = l.RelativeAltitude(x, y);
      double s = 0;
      int g = -1;
      while (l.HeightMap[x][y] > l.SeaElevation) {
        float best = 2147483648.0f;
        int cx = 0, cy = 0, ck = -1;
        float ch = 0;
        for (int k = 0; k < 8; ++k) {
          if (k == g) continue;
          const int nx = (n + x + NeighbourTable[k].di) % n;
          const int ny = (n + y + NeighbourTable[k].dj) % n;
          const float hn = l.RelativeAltitude(nx, ny);
          const float slope = static_cast<float>((static_cast<long double>(hn) - e) * NeighbourTable[k].weight);
          if (slope < best) {
            best = slope;
            cx = nx;
            cy = ny;
            ch = hn;
            ck = k;
          }
        }
        if (ck < 0) break;
        if (l.SeaLevel() >= l.RelativeAltitude(cx, cy)) break;
        float& h = l.HeightMap[x][y];
        if (ch >= e) {
          const long double rise = static_cast<long double>(ch) - e;
          const long double load = 0.001L * l.DepositionRate * l.HeightRange * s;
          h = static_cast<float>(h + (rise < load ? rise : load));
          break;
        }
        h = static_cast<float>(h - 0.001L * l.ErosionRate * l.HeightRange);
        x = cx;
        y = cy;
        e = ch;
        g = (ck + 4) % 8;
        s = s + 1;
      }
    }
  }
}

// --- The first drop on a hand-made map -------------------------------------
//
// Depth 2: MapSize 4, 5 x 5 points, bounds 0 .. 1000 so that a relative altitude
// is the height itself. Every point holds 500 except the listed ones; the first
// drop starts at [0][0]. The walk wraps modulo 4, so the neighbour of [0][0] at
// offset -1 is index 3.

struct Cell {
  int x, y;
  float h;
};

struct FirstDropCase {
  const char* name;
  bool cyclic;
  float erosionRate;     // ErosionRate 1 lowers a point by 1 height unit per step
  float depositionRate;  // DepositionRate 1 lets a drop leave 1 height unit per step run
  float seaLevel;
  std::vector<Cell> cells;
  std::vector<Cell> expected;  // points that change; every other point keeps its height
};

SmallLandscape* gWatched = nullptr;
int gYields = 0;
std::vector<float> gAfterFirstDrop;

void SnapshotAfterFirstDrop() {
  if (++gYields == 2) gAfterFirstDrop = gWatched->Heights();
}

class FirstDrop : public testing::TestWithParam<FirstDropCase> {};

TEST_P(FirstDrop, ChangesExactlyTheExpectedPoints) {
  const FirstDropCase& c = GetParam();
  SmallLandscape m(2, c.cyclic, 500);
  m.land.ErosionRate = c.erosionRate;
  m.land.DepositionRate = c.depositionRate;
  m.land.SetSeaLevel(c.seaLevel);
  for (const Cell& cell : c.cells) m.land.HeightMap[cell.x][cell.y] = cell.h;

  SmallLandscape expected(2, c.cyclic, 500);
  for (const Cell& cell : c.cells) expected.land.HeightMap[cell.x][cell.y] = cell.h;
  for (const Cell& cell : c.expected) expected.land.HeightMap[cell.x][cell.y] = cell.h;

  gWatched = &m;
  gYields = 0;
  gAfterFirstDrop.clear();
  {
    ScopedYieldHook hook(&SnapshotAfterFirstDrop);
    m.land.ErodeByRain();
  }
  ASSERT_EQ(gAfterFirstDrop.size(), 25u);
  const std::vector<float> want = expected.Heights();
  for (int x = 0; x <= 4; ++x)
    for (int y = 0; y <= 4; ++y)
      EXPECT_EQ(Bits(gAfterFirstDrop[x * 5 + y]), Bits(want[x * 5 + y]))
          << "at [" << x << "][" << y << "]: " << gAfterFirstDrop[x * 5 + y] << " instead of " << want[x * 5 + y];
}

// A drop from [0][0] (400) to its lower neighbour at [3][0] (300, through the
// left edge), where every further neighbour is higher: a hollow after one step.
const std::vector<Cell> kOneStep = {{0, 0, 400}, {3, 0, 300}, {2, 0, 350}, {4, 0, 100}};

INSTANTIATE_TEST_SUITE_P(
    RainErosion, FirstDrop,
    testing::Values(
        FirstDropCase{"LeavesNonCyclicMapThroughTheEdge", false, 1, 1, 0, kOneStep, {{0, 0, 399}, {3, 0, 301}}},
        FirstDropCase{"LeavesCyclicMapThroughTheEdge", true, 1, 1, 0, kOneStep, {{0, 0, 399}, {3, 0, 301}}},
        FirstDropCase{"ErosionRateZeroLowersNothing", false, 0, 1, 0, kOneStep, {{3, 0, 301}}},
        FirstDropCase{"DepositionRateZeroLeavesNothing", false, 1, 0, 0, kOneStep, {{0, 0, 399}}},
        FirstDropCase{"StartInAHollowDepositsNothing", false, 1, 1, 0, {{0, 0, 400}}, {}},
        // The deposit is the rise to the lowest neighbour when that is less than the load.
        FirstDropCase{"DepositLimitedByTheRise",
                      false, 1, 1, 0, {{0, 0, 400}, {3, 0, 300}, {2, 0, 300.5f}}, {{0, 0, 399}, {3, 0, 300.5f}}},
        // Two steps down, then a hollow: the load has grown to 2.
        FirstDropCase{"LoadGrowsWithTheSteps",
                      false, 1, 1, 0, {{0, 0, 400}, {3, 0, 300}, {2, 0, 200}, {1, 0, 450}},
                      {{0, 0, 399}, {3, 0, 299}, {2, 0, 202}}},
        // SeaLevel is compared with the 0-1000 altitude as it stands, not in height units.
        FirstDropCase{"NegativeSeaLevelLetsDropsReachAltitudeZero",
                      false, 1, 1, -1, {{0, 0, 400}, {3, 0, 0}, {2, 0, 350}}, {{0, 0, 399}, {3, 0, 1}}},
        FirstDropCase{"SeaTestEndsDropAtAltitudeEqualToSeaLevel",
                      false, 1, 1, 3, {{0, 0, 400}, {3, 0, 3}, {2, 0, 350}}, {}},
        FirstDropCase{"SeaTestLetsDropAboveSeaLevelMove",
                      false, 1, 1, 3, {{0, 0, 400}, {3, 0, 3.5f}, {2, 0, 350}}, {{0, 0, 399}}},
        // SeaElevation 300: the walk test ends the drop on the point at the sea elevation.
        FirstDropCase{"WalkTestEndsDropAtSeaElevation",
                      false, 1, 1, 2.34375f, {{0, 0, 400}, {3, 0, 300}, {2, 0, 350}}, {{0, 0, 399}}},
        // Equal slopes in opposite directions: the earlier row of NeighbourTable wins.
        FirstDropCase{"TieGoesToRow0NotRow4",
                      false, 1, 1, 0, {{0, 0, 400}, {3, 3, 300}, {1, 1, 300}}, {{0, 0, 399}, {3, 3, 301}}},
        FirstDropCase{"TieGoesToRow1NotRow5",
                      false, 1, 1, 0, {{0, 0, 400}, {0, 3, 300}, {0, 1, 300}}, {{0, 0, 399}, {0, 3, 301}}},
        FirstDropCase{"TieGoesToRow2NotRow6",
                      false, 1, 1, 0, {{0, 0, 400}, {1, 3, 300}, {3, 1, 300}}, {{0, 0, 399}, {1, 3, 301}}},
        FirstDropCase{"TieGoesToRow3NotRow7",
                      false, 1, 1, 0, {{0, 0, 400}, {1, 0, 300}, {3, 0, 300}}, {{0, 0, 399}, {1, 0, 301}}}),
    [](const testing::TestParamInfo<FirstDropCase>& info) { return std::string(info.param.name); });

// --- Whole runs ------------------------------------------------------------

struct DrySeaCase {
  const char* name;
  float seaLevel;
  std::vector<float> heightsBelowSea;  // relative to SeaElevation, all <= 0, repeated over the map
};

class AtOrBelowSea : public testing::TestWithParam<DrySeaCase> {};

TEST_P(AtOrBelowSea, NothingMoves) {
  const DrySeaCase& c = GetParam();
  SmallLandscape m(3, true);
  m.land.MinHeight = -300;
  m.land.HeightRange = 600;
  m.land.SetSeaLevel(c.seaLevel);
  std::vector<float> heights(static_cast<std::size_t>(m.Side()) * m.Side());
  for (std::size_t k = 0; k < heights.size(); ++k)
    heights[k] = m.land.SeaElevation + c.heightsBelowSea[k % c.heightsBelowSea.size()];
  m.SetHeights(heights);
  m.land.ErodeByRain();
  EXPECT_TRUE(SameBits(m.Heights(), heights));
}

INSTANTIATE_TEST_SUITE_P(RainErosion, AtOrBelowSea,
                         testing::Values(DrySeaCase{"AllAtTheSea", 0, {0}},
                                         DrySeaCase{"RaisedSea", 1, {0, -50, -3, -200, -0.25f, -7}},
                                         DrySeaCase{"LoweredSea", -1, {-1, 0, -20, -100, -9}}),
                         [](const testing::TestParamInfo<DrySeaCase>& info) { return std::string(info.param.name); });

// A generated landscape with its own bounds, as the pipeline hands it over.
struct Generated {
  platform::TGLTerrainRenderer renderer;
  landscape::tGLFractalHDS land;
  Generated(int depth, bool cyclic, std::int32_t seed) {
    land.SetTerrainRenderer(&renderer);
    land.SetCyclic(cyclic);
    land.SetDepth(depth);
    land.Seed = seed;
    land.SetAmplitude(40);
    land.SetRoughness(0.5f);
    land.ResetHeights();
    land.ComputeHeights();
  }
  std::vector<float> Heights() const {
    const float* c = land.HeightMap.Data();
    return std::vector<float>(c, c + static_cast<std::size_t>(land.HeightMap.Side()) * land.HeightMap.Side());
  }
};

struct LiteralCase {
  const char* name;
  int depth;
  bool cyclic;
  std::int32_t seed;
  float erosionRate;
  float depositionRate;
  float seaLevel;
};

class MatchesLiteralWalk : public testing::TestWithParam<LiteralCase> {};

TEST_P(MatchesLiteralWalk, BitForBit) {
  const LiteralCase& c = GetParam();
  Generated fast(c.depth, c.cyclic, c.seed);
  Generated literal(c.depth, c.cyclic, c.seed);
  for (Generated* g : {&fast, &literal}) {
    g->land.ErosionRate = c.erosionRate;
    g->land.DepositionRate = c.depositionRate;
    g->land.SetSeaLevel(c.seaLevel);
  }
  const std::vector<float> before = fast.Heights();
  fast.land.ErodeByRain();
  LiteralErodeByRain(literal.land);
  EXPECT_FALSE(SameBits(fast.Heights(), before)) << "the case should move some drops";
  EXPECT_TRUE(SameBits(fast.Heights(), literal.Heights()));
}

INSTANTIATE_TEST_SUITE_P(
    RainErosion, MatchesLiteralWalk,
    testing::Values(LiteralCase{"Cyclic", 4, true, 1, 0.2f, 0.2f, 0},
                    LiteralCase{"NonCyclic", 5, false, 7, 1, 1, 0},
                    LiteralCase{"NoErosionHighSea", 5, true, 11, 0, 1, 5},
                    LiteralCase{"NoDepositionLowSea", 6, false, 3, 0.5f, 0, -8},
                    LiteralCase{"StrongRain", 6, true, -42, 1, 0.7f, -2}),
    [](const testing::TestParamInfo<LiteralCase>& info) { return std::string(info.param.name); });

TEST(RainErosion, MatchesLiteralWalkWithThePanelDefaults) {
  Generated fast(3, true, 0);
  Generated literal(3, true, 0);
  for (Generated* g : {&fast, &literal}) {
    app::PanelSettings settings;
    app::CopyParameters(settings, g->land, nullptr);  // depth 7
    g->land.ResetHeights();
    g->land.ComputeHeights();
  }
  fast.land.ErodeByRain();
  LiteralErodeByRain(literal.land);
  EXPECT_TRUE(SameBits(fast.Heights(), literal.Heights()));
}

TEST(RainErosion, ErosionRateZeroNeverLowersAndDepositionRateZeroNeverRaises) {
  Generated noErosion(5, true, 5);
  Generated noDeposition(5, true, 5);
  noErosion.land.ErosionRate = 0;
  noErosion.land.DepositionRate = 1;
  noDeposition.land.ErosionRate = 1;
  noDeposition.land.DepositionRate = 0;
  const std::vector<float> before = noErosion.Heights();
  noErosion.land.ErodeByRain();
  noDeposition.land.ErodeByRain();
  const std::vector<float> raised = noErosion.Heights();
  const std::vector<float> lowered = noDeposition.Heights();
  int raisedCount = 0, loweredCount = 0;
  for (std::size_t k = 0; k < before.size(); ++k) {
    ASSERT_GE(raised[k], before[k]);
    ASSERT_LE(lowered[k], before[k]);
    raisedCount += raised[k] > before[k];
    loweredCount += lowered[k] < before[k];
  }
  EXPECT_GT(raisedCount, 0);
  EXPECT_GT(loweredCount, 0);
}

struct DegenerateRangeCase {
  const char* name;
  float heightRange;
};

class DegenerateRange : public testing::TestWithParam<DegenerateRangeCase> {};

TEST_P(DegenerateRange, LeavesHeightsUnchanged) {
  Generated g(4, true, 9);
  g.land.HeightRange = GetParam().heightRange;
  const std::vector<float> before = g.Heights();
  g.land.ErodeByRain();
  EXPECT_TRUE(SameBits(g.Heights(), before));
  EXPECT_EQ(g.land.TaskName, "Rain erosion simulation");
}

INSTANTIATE_TEST_SUITE_P(RainErosion, DegenerateRange,
                         testing::Values(DegenerateRangeCase{"Zero", 0},
                                         DegenerateRangeCase{"NotANumber", std::numeric_limits<float>::quiet_NaN()}),
                         [](const testing::TestParamInfo<DegenerateRangeCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Progress and yields ---------------------------------------------------

const tGLCustomRandomHDS* gReporter = nullptr;
std::vector<int> gProgressAtYield;
bool gNameShownAtEveryYield = true;

void RecordProgress() {
  gProgressAtYield.push_back(gReporter->TaskProgress);
  if (gReporter->TaskName != "Rain erosion simulation") gNameShownAtEveryYield = false;
}

TEST(RainErosion, YieldsOncePerDropAndReportsTheRow) {
  Generated g(3, true, 2);  // MapSize 8: 81 drops, rows at 0, 12.5, 25 ... 100 percent
  gReporter = &g.land;
  gProgressAtYield.clear();
  gNameShownAtEveryYield = true;
  {
    ScopedYieldHook hook(&RecordProgress);
    g.land.ErodeByRain();
  }
  ASSERT_EQ(gProgressAtYield.size(), 81u);
  const int rowProgress[9] = {0, 12, 25, 38, 50, 62, 75, 88, 100};  // halves to even
  for (int drop = 0; drop < 81; ++drop) EXPECT_EQ(gProgressAtYield[drop], rowProgress[drop / 9]) << "drop " << drop;
  EXPECT_TRUE(gNameShownAtEveryYield);
}

}  // namespace
