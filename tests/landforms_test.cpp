// The landform steps as properties of their results: river erosion leaves no
// pits and routes every point to an outlet, reaching the stream power law's
// steady state under uplift; the slope limit settles every slope and keeps the
// heights' sum; the island sinks the border; and every step gives the same
// bytes on one core as on two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/core/landscape_build.h"
#include "app/core/parameter_copy.h"
#include "landscape/both_cores.h"
#include "landscape/flow_routing.h"
#include "landscape/slope_limit.h"
#include "landscape/stream_power.h"

namespace {

using landscape::FlowGrid;
using landscape::FlowNetwork;

// A landscape of the panel's defaults but for the given settings, its heights
// generated and shaped by the erosion steps that run before the landforms.
struct ErodedLandscape {
  app::StandaloneLandscape built;
  landscape::tGLFractalHDS& l = built.Landscape;

  explicit ErodedLandscape(const app::PanelSettings& settings) {
    app::PrepareLandscape(l, built.Renderer, settings, nullptr, {});
    l.ResetHeights();
    l.ComputeHeights();
    if (l.RainErosion) l.ErodeByRain();
    if (l.LifeErosion) l.ErodeByLife();
    if (l.SeaErosion) l.ErodeBySea();
  }
  FlowGrid Grid() const { return landscape::FlowGridOf(l.MapSize, l.Cyclic()); }
  std::vector<std::uint8_t> Outlets() const {
    return landscape::FindOutlets(Grid(), l.HeightMap.Data(), l.Sea, l.SeaElevation);
  }
  std::vector<float> Heights() const {
    const FlowGrid grid = Grid();
    return std::vector<float>(l.HeightMap.Data(), l.HeightMap.Data() + grid.Cells());
  }
};

app::PanelSettings Settings(int depth, bool cyclic, bool sea) {
  app::PanelSettings s;
  s.Depth = depth;
  s.Seed = 1;  // mostly land
  s.Cyclic = cyclic;
  s.Sea = sea;
  return s;
}

// The points of the grid that are not outlets and have no strictly lower neighbour.
int Pits(const FlowGrid& grid, const float* heights, const std::vector<std::uint8_t>& outlets) {
  int pits = 0;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y) {
      const std::int32_t p = grid.Index(x, y);
      if (outlets[p]) continue;
      bool lower = false;
      for (int k = 0; k < 8 && !lower; ++k) {
        const std::int32_t q = grid.Neighbour(x, y, k);
        lower = q >= 0 && heights[q] < heights[p];
      }
      if (!lower) ++pits;
    }
  return pits;
}

struct MapCase {
  bool cyclic;
  bool sea;
};

class RiverErosionMap : public testing::TestWithParam<MapCase> {};

// A fractal map after river erosion: no pits (flats broken by the filling's
// epsilon), heights still finite, and the drainage areas count every point once.
TEST_P(RiverErosionMap, LeavesNoPitsAndDrainsEveryPointToAnOutlet) {
  app::PanelSettings s = Settings(7, GetParam().cyclic, GetParam().sea);
  s.RiverErosion = 6;
  ErodedLandscape e(s);
  const std::vector<std::uint8_t> outlets = e.Outlets();
  ASSERT_GT(Pits(e.Grid(), e.l.HeightMap.Data(), outlets), 0) << "the fixture should have pits to fill";
  const std::vector<float> before = e.Heights();
  e.l.ErodeByRivers();
  const FlowGrid grid = e.Grid();
  EXPECT_EQ(Pits(grid, e.l.HeightMap.Data(), outlets), 0);
  std::size_t lowered = 0;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y) {
      const std::int32_t p = grid.Index(x, y);
      ASSERT_TRUE(std::isfinite(e.l.HeightMap.Data()[p]));
      if (outlets[p]) {
        EXPECT_EQ(e.l.HeightMap.Data()[p], before[p]) << "an outlet stays where it is";
      }
      if (e.l.HeightMap.Data()[p] < before[p]) ++lowered;
    }
  EXPECT_GT(lowered, grid.Points() / 4) << "the rivers carve";

  FlowNetwork flow;
  landscape::RouteFlow(grid, e.l.HeightMap.Data(), outlets.data(), flow);
  std::uint64_t atOutlets = 0;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y) {
      const std::int32_t p = grid.Index(x, y);
      if (flow.receiver[p] == p) {
        EXPECT_TRUE(outlets[p]) << "only outlets drain nowhere";
        atOutlets += flow.area[p];
      }
    }
  EXPECT_EQ(atOutlets, grid.Points());
  EXPECT_EQ(flow.order.size(), grid.Points());
}

INSTANTIATE_TEST_SUITE_P(Maps, RiverErosionMap,
                         testing::Values(MapCase{true, true}, MapCase{false, true}, MapCase{true, false},
                                         MapCase{false, false}));

// Each point's area is itself plus the areas of the points that drain into it.
TEST(RouteFlow, AreaIsOnePlusTheDonorsAreas) {
  ErodedLandscape e(Settings(6, true, true));
  const FlowGrid grid = e.Grid();
  const std::vector<std::uint8_t> outlets = e.Outlets();
  landscape::FillDepressions(grid, e.l.HeightMap.Data(), outlets.data());
  FlowNetwork flow;
  landscape::RouteFlow(grid, e.l.HeightMap.Data(), outlets.data(), flow);
  std::vector<std::uint64_t> inflow(grid.Cells(), 0);
  for (const std::int32_t p : flow.order)
    if (flow.receiver[p] != p) inflow[flow.receiver[p]] += flow.area[p];
  for (const std::int32_t p : flow.order) ASSERT_EQ(flow.area[p], 1 + inflow[p]) << p;
  // The order puts every point after its receiver.
  std::vector<std::size_t> place(grid.Cells());
  for (std::size_t i = 0; i < flow.order.size(); ++i) place[flow.order[i]] = i;
  for (const std::int32_t p : flow.order)
    if (flow.receiver[p] != p) {
      ASSERT_LT(place[flow.receiver[p]], place[p]);
    }
}

// Constant uplift U on a bounded map that drains over its border, run to its
// steady state: there dh/dt = 0, so S = (U / K)^(1/n) A^(-m/n) = U / (K sqrt A)
// on every point that carries a channel.
TEST(StreamPower, SteadyUpliftGivesTheSlopeAreaLaw) {
  const FlowGrid grid = landscape::FlowGridOf(64, false);
  std::vector<float> heights(grid.Cells());
  std::mt19937 random(7);
  std::uniform_real_distribution<float> roughness(0.0f, 10.0f);
  for (float& h : heights) h = roughness(random);
  std::vector<std::uint8_t> outlets(grid.Cells(), 0);
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y)
      if (x == 0 || y == 0 || x == grid.points - 1 || y == grid.points - 1) {
        outlets[grid.Index(x, y)] = 1;
        heights[grid.Index(x, y)] = 0;
      }
  landscape::StreamPowerSettings settings;
  settings.erodibility = 0.05L;
  settings.uplift = 1;
  settings.timeStep = 200;
  settings.steps = 150;
  FlowNetwork flow;
  landscape::ErodeByStreamPower(grid, heights.data(), outlets.data(), settings, flow, {});

  landscape::RouteFlow(grid, heights.data(), outlets.data(), flow);
  int channels = 0;
  for (const std::int32_t p : flow.order) {
    const std::int32_t r = flow.receiver[p];
    if (r == p || flow.area[p] < 8) continue;
    ++channels;
    const long double slope = (static_cast<long double>(heights[p]) - heights[r]) /
                              landscape::NeighbourDistance(flow.direction[p]);
    const long double law = settings.uplift / (settings.erodibility * std::sqrt(static_cast<long double>(flow.area[p])));
    EXPECT_NEAR(static_cast<double>(slope / law), 1.0, 0.02) << "point " << p << ", area " << flow.area[p];
  }
  EXPECT_GT(channels, 100);
}

// The sum of |h|, against which the sum of the heights is kept: the plain sum
// of a landscape around the sea level can lie near 0.
long double SumOf(const std::vector<float>& heights, const FlowGrid& grid, bool absolute) {
  long double sum = 0;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y) {
      const long double h = heights[grid.Index(x, y)];
      sum += absolute ? std::fabs(h) : h;
    }
  return sum;
}

// The amount by which the steepest slope of heights exceeds the talus angle
// plus half a degree, 0 if none does.
long double SteepestBeyondTolerance(const FlowGrid& grid, const float* heights, const landscape::tGLFractalHDS& l) {
  const std::array<long double, 8> tolerated =
      landscape::TalusHeights(l.RendererScale(), static_cast<long double>(l.TalusAngle) + 0.5L);
  long double worst = 0;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y)
      for (int k = 0; k < 8; ++k) {
        const std::int32_t q = grid.Neighbour(x, y, k);
        if (q >= 0)
          worst = std::max(worst, static_cast<long double>(heights[grid.Index(x, y)]) - heights[q] - tolerated[k]);
      }
  return worst;
}

struct SlopeCase {
  int depth;
  bool cyclic;
  int amplitude = app::PanelSettings{}.Amplitude;
};

class SlopeLimit : public testing::TestWithParam<SlopeCase> {};

// A fractal map of the panel's defaults but for depth, edges and amplitude,
// at every position of the slope limit: afterwards no slope exceeds the
// talus angle by more than half a degree, and the heights' sum stays to 1e-6
// of the sum of |h| (the plain sum of a landscape around the sea level can
// lie near 0, which no relative measure survives). Larger depths run in the
// landforms benchmark.
TEST_P(SlopeLimit, SettlesEverySlopeAndKeepsTheMaterial) {
  app::PanelSettings s;
  s.Depth = GetParam().depth;
  s.Cyclic = GetParam().cyclic;
  s.Amplitude = GetParam().amplitude;
  ErodedLandscape e(s);
  const FlowGrid grid = e.Grid();
  const std::vector<float> before = e.Heights();
  for (int position = 1; position <= 10; ++position) {
    std::copy(before.begin(), before.end(), e.l.HeightMap.Data());
    e.l.TalusAngle = app::TalusAngleAt(position);
    if (position == 10) {
      ASSERT_GT(SteepestBeyondTolerance(grid, before.data(), e.l), 0) << "the fixture should have slopes to settle";
    }
    e.l.LimitSlopes();
    EXPECT_EQ(SteepestBeyondTolerance(grid, e.l.HeightMap.Data(), e.l), 0) << "position " << position;
    const std::vector<float> after = e.Heights();
    EXPECT_LE(std::fabs(SumOf(after, grid, false) - SumOf(before, grid, false)), 1e-6L * SumOf(before, grid, true))
        << "position " << position;
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, SlopeLimit,
                         testing::Values(SlopeCase{7, true}, SlopeCase{7, false}, SlopeCase{8, true},
                                         SlopeCase{8, false}, SlopeCase{9, true}, SlopeCase{9, false},
                                         SlopeCase{6, false, 200}, SlopeCase{6, true, 200}),
                         [](const testing::TestParamInfo<SlopeCase>& info) {
                           return "depth" + std::to_string(info.param.depth) +
                                  (info.param.cyclic ? "_cyclic" : "_bounded") + "_amplitude" +
                                  std::to_string(info.param.amplitude);
                         });

// Ground that holds the angle everywhere stays as it is, to the bit.
TEST(SlopeLimit, LeavesGroundThatHoldsTheAngleAlone) {
  ErodedLandscape e(Settings(7, false, false));
  e.l.TalusAngle = 40;
  const FlowGrid grid = e.Grid();
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y) e.l.HeightMap[x][y] = static_cast<float>(0.25 * x - 0.125 * y);
  const std::vector<float> before = e.Heights();
  e.l.LimitSlopes();
  EXPECT_TRUE(e.Heights() == before);
}

// A needle on flat ground slumps into a cone no steeper than the talus angle,
// and what it loses its foot gains.
TEST(SlopeLimitNeedle, SlumpsIntoAConeOfTheTalusAngle) {
  ErodedLandscape e(Settings(6, false, false));
  e.l.TalusAngle = 40;
  e.l.HeightMap.Fill(0);
  e.l.HeightMap[32][32] = 2000;
  const FlowGrid grid = e.Grid();
  const std::vector<float> before = e.Heights();
  e.l.LimitSlopes();
  const std::vector<float> after = e.Heights();
  EXPECT_LT(after[grid.Index(32, 32)], 2000);
  EXPECT_GT(after[grid.Index(33, 32)], 0);
  EXPECT_NEAR(static_cast<double>(SumOf(after, grid, false)), 2000.0, 2000e-6);
  // Every side of the cone took its share.
  for (int k = 0; k < 8; ++k) EXPECT_GT(after[grid.Neighbour(32, 32, k)], 0) << "neighbour " << k;
  const std::array<long double, 8> tolerated = landscape::TalusHeights(e.l.RendererScale(), 40.5L);
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y)
      for (int k = 0; k < 8; ++k) {
        const std::int32_t q = grid.Neighbour(x, y, k);
        if (q >= 0) {
          ASSERT_LE(static_cast<long double>(after[grid.Index(x, y)]) - after[q], tolerated[k]);
        }
      }
}

// Every border point below the sea, whatever the band and the edge; Island 0
// changes nothing.
TEST(Island, SinksTheBorderBelowTheSeaAndZeroChangesNothing) {
  for (const bool cyclic : {true, false}) {
    for (const int position : {0, 1, 5, 10}) {
      app::PanelSettings s = Settings(7, cyclic, true);
      s.Island = position;
      ErodedLandscape e(s);
      const std::vector<float> before = e.Heights();
      e.l.MakeIsland();
      const std::vector<float> after = e.Heights();
      const int n = e.l.MapSize;
      if (position == 0) {
        EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(float)), 0);
        continue;
      }
      for (int k = 0; k <= n; ++k)
        for (const auto& [x, y] : {std::pair{k, 0}, std::pair{k, n}, std::pair{0, k}, std::pair{n, k}})
          ASSERT_LT(e.l.HeightMap[x][y], e.l.SeaElevation) << cyclic << " " << position << " at " << x << ", " << y;
      // Only lowered, and only within the band.
      const int band = static_cast<int>(std::ceil(position * 0.05 * n));
      for (int x = 0; x <= n; ++x)
        for (int y = 0; y <= n; ++y) {
          const std::size_t c = static_cast<std::size_t>(x) * (n + 1) + y;
          ASSERT_LE(after[c], before[c]);
          if (std::min({x, y, n - x, n - y}) >= band) {
            ASSERT_EQ(after[c], before[c]);
          }
        }
    }
  }
}

// With one texel per map point, the texels the rivers change are exactly the
// land points whose drainage area exceeds the share River size gives; the
// others keep their bytes, the land cover's draws being untouched.
TEST(Rivers, PaintExactlyTheTexelsAboveTheAreaThreshold) {
  for (const int quality : {static_cast<int>(app::LandCoverQuality::Basic),
                            static_cast<int>(app::LandCoverQuality::Slopes)}) {
    app::PanelSettings s = Settings(7, true, true);
    s.RiverErosion = 6;
    s.TextureScale = 0;  // one texel per point
    s.Quality = quality;
    s.RiverSize = 7;
    app::StandaloneLandscape plain, painted;
    plain.Build(s, {});
    s.Rivers = true;
    painted.Build(s, {});
    const landscape::tGLFractalHDS& l = painted.Landscape;
    ASSERT_EQ(l.TextureScale, 1);
    const long double threshold =
        static_cast<long double>(l.RiverSourceShare) * (l.MapSize + 1) * static_cast<long double>(l.MapSize + 1);
    const int n = l.TilesPerSide(), side = l.TerrainRenderer()->TileSize();
    int water = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const platform::TBitmap24& before = plain.Library.Material(j * n + i).Material.Texture.Image;
        const platform::TBitmap24& after = painted.Library.Material(j * n + i).Material.Texture.Image;
        // The tiles' edges are averaged with their neighbours': left out.
        for (int y = 1; y < side - 1; ++y)
          for (int x = 1; x < side - 1; ++x) {
            const int gx = i * side + x, gy = j * side + y;
            const bool river = l.DrainageArea()[gx][gy] > threshold && l.HeightMap[gx][gy] > l.SeaElevation;
            const bool changed = std::memcmp(before.ScanLine(y) + 3 * x, after.ScanLine(y) + 3 * x, 3) != 0;
            ASSERT_EQ(changed, river) << "texel " << gx << ", " << gy << ", quality " << quality;
            water += river;
          }
      }
    EXPECT_GT(water, 50);
  }
}

// Switches the second core off for the lifetime of the object.
struct OneCoreOnly {
  OneCoreOnly() { landscape::SecondCoreAllowed = false; }
  ~OneCoreOnly() { landscape::SecondCoreAllowed = true; }
};

// A whole build with every landform on, on one core and on two: the same
// heights, drainage areas and texture bytes.
TEST(Landforms, OneCoreAndTwoGiveTheSameBytes) {
  app::PanelSettings s = Settings(8, true, true);
  s.Island = 3;
  s.RiverErosion = 8;
  s.SlopeLimit = 6;
  s.Rivers = true;
  s.Quality = static_cast<int>(app::LandCoverQuality::Basic);
  auto build = [&](std::vector<float>& heights, std::vector<std::uint32_t>& areas, std::vector<std::uint8_t>& texels) {
    app::StandaloneLandscape built;
    built.Build(s, {});
    const landscape::tGLFractalHDS& l = built.Landscape;
    heights.assign(l.HeightMap.Data(), l.HeightMap.Data() + static_cast<std::size_t>(l.MapSize + 1) * (l.MapSize + 1));
    const landscape::tMapOfCount& a = l.DrainageArea();
    areas.assign(a.Data(), a.Data() + static_cast<std::size_t>(a.Side()) * a.Side());
    texels.clear();
    for (int m = 0; m < built.Library.Count(); ++m) {
      platform::TBitmap24& bitmap = built.Library.Material(m).Material.Texture.Image;
      for (int y = 0; y < bitmap.Height(); ++y)
        texels.insert(texels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + 3 * bitmap.Width());
    }
  };
  std::vector<float> heights2, heights1;
  std::vector<std::uint32_t> areas2, areas1;
  std::vector<std::uint8_t> texels2, texels1;
  build(heights2, areas2, texels2);
  {
    OneCoreOnly one;
    build(heights1, areas1, texels1);
  }
  ASSERT_FALSE(areas2.empty());
  ASSERT_FALSE(texels2.empty());
  EXPECT_EQ(std::memcmp(heights1.data(), heights2.data(), heights1.size() * sizeof(float)), 0);
  EXPECT_TRUE(areas1 == areas2);
  EXPECT_TRUE(texels1 == texels2);
}


}  // namespace
