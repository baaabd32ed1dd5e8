// Diamond-square heights: draw order, precision, cyclic edges, primer maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"

using landscape::BuildFractalHeights;
using landscape::Random;
using landscape::tMapOfSingle;
using landscape::UndefinedHeight;

namespace {

// Every point starts as UndefinedHeight. The primer tests below show that BuildFractalHeights
// keeps points holding any other value.
tMapOfSingle UndefinedMap(int side) {
  tMapOfSingle map;
  map.Resize(side);
  map.Fill(UndefinedHeight);
  return map;
}

// Compares raw bits, so 0 against -0 or two different NaN patterns count as different, unlike
// float equality.
bool SameBits(const tMapOfSingle& a, const tMapOfSingle& b) {
  return a.Side() == b.Side() &&
         std::memcmp(a.Data(), b.Data(), sizeof(float) * static_cast<std::size_t>(a.Side()) * a.Side()) == 0;
}

// Replays the documented order for N = 4, depth 2 point by point, so that any
// change in the order of draws or of the passes shows.
struct Replay {
  // amp starts at 128 × amplitude. mn and mx start at sentinels that the first Track replaces.
  tMapOfSingle map = UndefinedMap(5);
  float amp;
  float mn = 1e38f, mx = -1e38f;
  explicit Replay(int amplitude) : amp(static_cast<float>(128 * amplitude)) {}

  // Called with the mean before displacement, so the replayed bounds are bounds of means, not of
  // the final heights.
  void Track(float m) {
    if (mn > m) mn = m;
    if (mx < m) mx = m;
  }
  // Adds the four diagonal corners one at a time in float, so rounding follows the same order. The
  // displacement is computed in long double and scaled by 1.4 for diamond points only.
  void Diamond(int x, int y, int d) {
    float s = map[x - d][y - d];
    s = s + map[x - d][y + d];
    s = s + map[x + d][y - d];
    s = s + map[x + d][y + d];
    const float m = s * 0.25f;
    Track(m);
    const long double r = Random();
    map[x][y] = static_cast<float>(m + (r * amp * 2.0L - amp) * 1.4L);
  }
  // Only neighbours inside 0 to 4 are summed, and c counts them. For example, (2, 0) at d = 2
  // averages (2, 2), (0, 0) and (4, 0) with c = 3. The division happens in long double, and the
  // displacement is added as (r × amp × 2 + m) - amp.
  void Axial(int x, int y, int d) {
    float s = 0;
    int c = 0;
    if (y - d >= 0) { s = s + map[x][y - d]; ++c; }
    if (y + d <= 4) { s = s + map[x][y + d]; ++c; }
    if (x - d >= 0) { s = s + map[x - d][y]; ++c; }
    if (x + d <= 4) { s = s + map[x + d][y]; ++c; }
    const float m = static_cast<float>(static_cast<long double>(s) / c);
    Track(m);
    const long double r = Random();
    map[x][y] = static_cast<float>((r * amp * 2.0L + m) - amp);
  }
};

}  // namespace

// Corners are fixed at 0, and amp shrinks by the roughness before each level: 1280, then 768, then
// 460.8. The far edges are copied from the near ones, not drawn, so there are 1 + 2 + 4 + 8 draws.
TEST(FractalDrawOrder, CyclicFourByFourFollowsTheDocumentedOrder) {
  const float roughness = 0.6f;
  Replay e(10);
  landscape::SeedRandom(99);
  e.map[0][0] = e.map[0][4] = e.map[4][0] = e.map[4][4] = 0;
  e.amp = e.amp * roughness;
  e.Diamond(2, 2, 2);
  e.Axial(2, 0, 2);
  e.Axial(0, 2, 2);
  e.map[4][2] = e.map[0][2];
  e.map[2][4] = e.map[2][0];
  e.amp = e.amp * roughness;
  for (auto [x, y] : {std::pair{1, 1}, {1, 3}, {3, 1}, {3, 3}}) e.Diamond(x, y, 1);
  for (int x : {1, 3}) {
    e.Axial(x, 0, 1);
    e.Axial(0, x, 1);
    e.Axial(x, 2, 1);
    e.Axial(2, x, 1);
    e.map[4][x] = e.map[0][x];
    e.map[x][4] = e.map[x][0];
  }
  // RandSeed is the generator's state. BuildFractalHeights, reseeded with 99 by itself, must end
  // in the same state.
  const std::uint32_t stateAfter = landscape::RandSeed;

  tMapOfSingle map = UndefinedMap(5);
  float mn, mx;
  BuildFractalHeights(map, 2, 99, 10, roughness, true, mn, mx);
  EXPECT_TRUE(SameBits(map, e.map));
  EXPECT_EQ(landscape::RandSeed, stateAfter) << "15 draws after the 50 thrown away";
  EXPECT_EQ(mn, e.mn);
  EXPECT_EQ(mx, e.mx);
}

// The corners are drawn first with the full amplitude, 128 × 7 = 896, and no roughness. Every edge
// point is then drawn as well: 4 + 1 + 4 + 4 + 12 draws.
TEST(FractalDrawOrder, NonCyclicFourByFourFollowsTheDocumentedOrder) {
  const float roughness = 0.45f;
  Replay e(7);
  landscape::SeedRandom(-5);
  for (auto [x, y] : {std::pair{0, 0}, {0, 4}, {4, 0}, {4, 4}}) {
    const long double r = Random();
    e.map[x][y] = static_cast<float>(r * e.amp * 2.0L - e.amp);
  }
  e.amp = e.amp * roughness;
  e.Diamond(2, 2, 2);
  for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {2, 4}, {4, 2}}) e.Axial(x, y, 2);
  e.amp = e.amp * roughness;
  for (auto [x, y] : {std::pair{1, 1}, {1, 3}, {3, 1}, {3, 3}}) e.Diamond(x, y, 1);
  // Each x in {1, 3} and y in {0, 2, 4} gives two mirrored points, 12 in all.
  for (int x : {1, 3})
    for (int y : {0, 2, 4}) {
      e.Axial(x, y, 1);
      e.Axial(y, x, 1);
    }
  const std::uint32_t stateAfter = landscape::RandSeed;

  tMapOfSingle map = UndefinedMap(5);
  float mn, mx;
  BuildFractalHeights(map, 2, -5, 7, roughness, false, mn, mx);
  EXPECT_TRUE(SameBits(map, e.map));
  EXPECT_EQ(landscape::RandSeed, stateAfter) << "25 draws after the 50 thrown away";
  EXPECT_EQ(mn, e.mn);
  EXPECT_EQ(mx, e.mx);
}

// RandSeed = 1 and 1234 extra draws change the state between the two builds. Equal maps show that
// the build starts again from its own seed.
TEST(FractalHeights, EqualParametersGiveIdenticalMapsWhateverWasDrawnBefore) {
  tMapOfSingle a = UndefinedMap(65), b = UndefinedMap(65);
  float mn1, mx1, mn2, mx2;
  landscape::RandSeed = 1;
  BuildFractalHeights(a, 6, 4, 60, 0.4f, true, mn1, mx1);
  for (int i = 0; i < 1234; ++i) Random();
  BuildFractalHeights(b, 6, 4, 60, 0.4f, true, mn2, mx2);
  EXPECT_TRUE(SameBits(a, b));
  EXPECT_EQ(mn1, mn2);
  EXPECT_EQ(mx1, mx2);
  tMapOfSingle c = UndefinedMap(65);
  BuildFractalHeights(c, 6, 5, 60, 0.4f, true, mn2, mx2);
  EXPECT_FALSE(SameBits(a, c)) << "another seed gives another landscape";
}

TEST(FractalHeights, CyclicMapsHaveZeroCornersAndMatchingEdges) {
  tMapOfSingle map = UndefinedMap(33);
  float mn, mx;
  BuildFractalHeights(map, 5, 123, 80, 0.5f, true, mn, mx);
  EXPECT_EQ(map[0][0], 0.0f);
  EXPECT_EQ(map[0][32], 0.0f);
  EXPECT_EQ(map[32][0], 0.0f);
  EXPECT_EQ(map[32][32], 0.0f);
  for (int k = 0; k <= 32; ++k) {
    EXPECT_EQ(map[0][k], map[32][k]) << k;
    EXPECT_EQ(map[k][0], map[k][32]) << k;
  }
  for (int x = 0; x <= 32; ++x)
    for (int y = 0; y <= 32; ++y) ASSERT_NE(map[x][y], UndefinedHeight);
  EXPECT_LE(mn, mx);
}

// Corners take the full amplitude 128 × 50 = 6400, so they lie in [-6400, 6400) whatever the
// roughness.
TEST(FractalHeights, NonCyclicCornersIgnoreRoughness) {
  tMapOfSingle map = UndefinedMap(17);
  float mn, mx;
  BuildFractalHeights(map, 4, 31, 50, 0.0f, false, mn, mx);
  for (float corner : {map[0][0], map[0][16], map[16][0], map[16][16]}) {
    EXPECT_GE(corner, -6400.0f);
    EXPECT_LT(corner, 6400.0f);
  }
  // With roughness 0 every displacement below the corners is 0: the means stand.
  EXPECT_EQ(map[8][8], static_cast<float>(((map[0][0] + map[0][16]) + map[16][0] + map[16][16]) * 0.25f));
}

// The fresh build supplies heights to compare against. The primed build fixes only the centre.
TEST(PrimerLandscape, DefinedPointsKeepTheirValuesAndDrawNothing) {
  tMapOfSingle full = UndefinedMap(17);
  float mn, mx;
  BuildFractalHeights(full, 4, 8, 40, 0.5f, false, mn, mx);

  tMapOfSingle primed = UndefinedMap(17);
  primed[8][8] = 1234.5f;  // the centre, first point of level 1
  float pmn, pmx;
  BuildFractalHeights(primed, 4, 8, 40, 0.5f, false, pmn, pmx);
  EXPECT_EQ(primed[8][8], 1234.5f);
  // The centre took no draw, so the first square-pass point takes the number
  // the centre would have drawn (the fifth, after the four corners).
  landscape::SeedRandom(8);
  for (int i = 0; i < 4; ++i) Random();
  const long double r = Random();
  // Level 1 amplitude: 128 × 40 × 0.5 = 2560.
  const float amp = 128.0f * 40 * 0.5f;
  // (8, 0) has no point above it, so its mean sums (8, 8), (0, 0) and (16, 0) in that order and
  // divides by 3.
  float sum = primed[8][8];
  sum = sum + primed[0][0];
  sum = sum + primed[16][0];
  const float mean = static_cast<float>(static_cast<long double>(sum) / 3);
  EXPECT_EQ(primed[8][0], static_cast<float>((r * amp * 2.0L + mean) - amp));
  EXPECT_NE(primed[8][0], full[8][0]);
  // The defined centre never enters the bounds.
  EXPECT_NE(pmn, 1234.5f);
  EXPECT_NE(pmx, 1234.5f);
}

TEST(PrimerLandscape, AFreshlySizedMapIsKeptWholeAndLeavesTheBoundsOpen) {
  // Depth 3 gives 9 points a side. A freshly sized map holds 0 at each point, a defined value, so
  // with PrimerLandscape nothing is drawn. The bounds stay at their sentinels, and the range is
  // -1e38 - 1e38 = -2e38.
  platform::TGLTerrainRenderer renderer;
  landscape::tGLFractalHDS l;
  l.SetTerrainRenderer(&renderer);
  l.SetDepth(3);
  l.PrimerLandscape = true;
  l.ComputeHeights();
  for (int x = 0; x <= 8; ++x)
    for (int y = 0; y <= 8; ++y) EXPECT_EQ(l.HeightMap[x][y], 0.0f);
  EXPECT_EQ(l.MinHeight, 1e38f);
  EXPECT_EQ(l.MaxHeight, -1e38f);
  EXPECT_EQ(l.HeightRange, -2e38f);
}

TEST(FractalLandscape, AmplitudeSetsTheInitialBounds) {
  // The bounds are ±64 × amplitude and the range is 128 × amplitude: 50 gives ±3200 and 6400, 7
  // gives ±448 and 896.
  landscape::tGLFractalHDS l;
  l.SetAmplitude(50);
  EXPECT_EQ(l.MinHeight, -3200.0f);
  EXPECT_EQ(l.MaxHeight, 3200.0f);
  EXPECT_EQ(l.HeightRange, 6400.0f);
  l.SetAmplitude(7);
  EXPECT_EQ(l.MinHeight, -448.0f);
  EXPECT_EQ(l.HeightRange, 896.0f);
}

TEST(FractalLandscape, ComputingHeightsSetsTheRendererScale) {
  // The preset 7s show that ComputeHeights replaces the renderer's scale.
  platform::TGLTerrainRenderer renderer;
  renderer.Scale = {7, 7, 7};
  landscape::tGLFractalHDS l;
  l.SetTerrainRenderer(&renderer);
  l.ResetHeights();
  l.ComputeHeights();
  EXPECT_EQ(renderer.Scale.x, 1.0f);
  EXPECT_EQ(renderer.Scale.y, 1.0f);
  EXPECT_EQ(renderer.Scale.z, 0.125f);
  EXPECT_EQ(l.HeightRange, l.MaxHeight - l.MinHeight);
}

TEST(FractalLandscape, DepthFourHasSeventeenPointsASide) {
  // MapSize is 2 to the depth and the side one more: depth 4 gives 16 and 17, depth 10 gives 1024.
  landscape::tGLFractalHDS l;
  l.SetDepth(4);
  EXPECT_EQ(l.MapSize, 16);
  EXPECT_EQ(l.HeightMap.Side(), 17);
  l.SetDepth(10);
  EXPECT_EQ(l.MapSize, 1024);
}

TEST(FractalHeights, APrimedMapEqualToTheFreshFillGivesTheSameHeights) {
  // A map holding one defined point takes the point-by-point path; when that
  // point holds the value the fresh fill gives it, both must agree bit for bit,
  // bounds and the generator's final state included. The cases cover maps too
  // small for the fresh fill's unrolled loops, a flat fill, and the panel's
  // extremes of amplitude and roughness.
  struct Case {
    int depth;
    std::int32_t seed;
    std::int32_t amplitude;
    float roughness;
  };
  const Case cases[] = {
      {9, 2024, 90, 0.55f}, {1, 4, 60, 0.4f},  {2, -7, 60, 0.4f}, {3, 11, 60, 0.4f},
      {6, 4, 60, 0.0f},     {7, 5, 200, 1.0f}, {8, 99, 1, 0.1f},
  };
  for (const Case& c : cases) {
    for (bool cyclic : {true, false}) {
      // Depth 9, for example, gives a side of 2^9 + 1 = 513.
      const int side = (1 << c.depth) + 1;
      tMapOfSingle fresh = UndefinedMap(side);
      float mn1, mx1;
      BuildFractalHeights(fresh, c.depth, c.seed, c.amplitude, c.roughness, cyclic, mn1, mx1);
      const std::uint32_t stateAfterFresh = landscape::RandSeed;
      tMapOfSingle primed = UndefinedMap(side);
      primed[0][0] = fresh[0][0];
      float mn2, mx2;
      BuildFractalHeights(primed, c.depth, c.seed, c.amplitude, c.roughness, cyclic, mn2, mx2);
      const std::string where = "depth " + std::to_string(c.depth) + (cyclic ? " cyclic" : " bounded");
      EXPECT_EQ(landscape::RandSeed, stateAfterFresh) << where << ": the generator ends where the last draw put it";
      EXPECT_TRUE(SameBits(fresh, primed)) << where;
      // Bounds are compared as bytes, so a -0 against a 0 would fail too.
      EXPECT_EQ(std::memcmp(&mn1, &mn2, sizeof mn1), 0) << where << ": " << mn1 << " vs " << mn2;
      EXPECT_EQ(std::memcmp(&mx1, &mx2, sizeof mx1), 0) << where << ": " << mx1 << " vs " << mx2;
    }
  }
}

TEST(FractalHeights, MapsWhoseSideIsNotAPowerOfTwoPlusOneStayInsideTheMap) {
  // SetMapSize is public, so a fractal map can have any side. The last centres
  // of a level then lie on the far edges; their missing corners are left out
  // of the mean instead of being read from beyond the map (which the
  // sanitizer build of these tests would report).
  for (int n : {5, 7, 22, 38, 100}) {
    for (bool cyclic : {true, false}) {
      // Each side is n + 1 with n not a power of two, while depth 8 asks for more levels than any
      // of these maps holds. Two builds from the same inputs must give the same bits, and every
      // point must end as a finite number.
      tMapOfSingle first = UndefinedMap(n + 1), second = UndefinedMap(n + 1);
      float mn, mx;
      BuildFractalHeights(first, 8, 4, 60, 0.4f, cyclic, mn, mx);
      BuildFractalHeights(second, 8, 4, 60, 0.4f, cyclic, mn, mx);
      EXPECT_TRUE(SameBits(first, second)) << n;
      for (int x = 0; x <= n; ++x) {
        for (int y = 0; y <= n; ++y) ASSERT_TRUE(std::isfinite(first[x][y])) << n << ": " << x << ", " << y;
      }
      EXPECT_LE(mn, mx) << n;
    }
  }
}
