// The landscape object: defaults, naming, map sizing and tiling, point queries.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"

using landscape::tGLFractalHDS;
using platform::TGLTerrainRenderer;

// The seed is set just before construction so the test can check two things: Seed copies RandSeed,
// and building a landscape draws no number from it. The sides of 17 are MapSize 16 plus one, and
// HeightRange is MaxHeight minus MinHeight, 3200 - (-3200) = 6400.
TEST(LandscapeDefaults, ConstructionLeavesTheDesignedState) {
  landscape::RandSeed = 777;
  tGLFractalHDS l;
  EXPECT_EQ(l.Seed, 777);
  EXPECT_EQ(landscape::RandSeed, 777u) << "construction draws no number";
  EXPECT_EQ(l.AmbientLight, 0.5f);
  EXPECT_TRUE(l.Cyclic());
  EXPECT_TRUE(l.LandCover);
  EXPECT_TRUE(l.Lighting);
  EXPECT_TRUE(l.LightSmoothing);
  EXPECT_TRUE(l.MaterialName.empty());
  EXPECT_FALSE(l.PrimerLandscape);
  EXPECT_TRUE(l.Sea);
  EXPECT_EQ(l.SeaLevel(), 0.0f);
  EXPECT_EQ(l.SeaTransparency(), 0.0f);
  EXPECT_FALSE(l.Shadows);
  EXPECT_EQ(l.TerrainRenderer(), nullptr);
  EXPECT_EQ(l.TextureScale, 1);
  EXPECT_EQ(l.MapSize, 16);
  EXPECT_EQ(l.HeightMap.Side(), 17);
  EXPECT_EQ(l.NormalMap.Side(), 17);
  EXPECT_EQ(l.MaxPoolSize, 512);
  EXPECT_EQ(l.TaskProgress, 0);
  EXPECT_TRUE(l.RainErosion);
  EXPECT_EQ(l.ErosionRate, 0.5f);
  EXPECT_EQ(l.DepositionRate, 0.5f);
  EXPECT_TRUE(l.LifeErosion);
  EXPECT_EQ(l.Robustness, 1.0f);
  EXPECT_FALSE(l.SeaErosion);
  EXPECT_EQ(l.BeachHeight, 0.01f);
  EXPECT_FALSE(l.Stepped);
  EXPECT_EQ(l.StepCount, 0);
  EXPECT_EQ(l.LightDirection.x, -1.0f);
  EXPECT_EQ(l.LightDirection.y, 0.0f);
  EXPECT_EQ(l.LightDirection.z, -1.0f);
  EXPECT_EQ(l.LightColor.x, 1.0f);
  EXPECT_EQ(l.LightColor.w, 0.0f);
  EXPECT_EQ(l.Depth(), 4);
  EXPECT_EQ(l.Amplitude(), 50);
  EXPECT_EQ(l.Roughness(), 0.4f);
  EXPECT_EQ(l.MinHeight, -3200.0f);
  EXPECT_EQ(l.MaxHeight, 3200.0f);
  EXPECT_EQ(l.HeightRange, 6400.0f);
  EXPECT_TRUE(l.TaskName.empty());
  EXPECT_NE(l.LandCoverCallback.Code, nullptr) << "DefaultLandCover is installed";
  EXPECT_EQ(l.LandCoverCallback.Object, static_cast<void*>(&l));
}

// The counter is read first and each construction is expected to add exactly one, so no other
// landscape may be constructed between the read and the two declarations.
TEST(LandscapeDefaults, EachLandscapeIsNamedFromTheProcessWideCounter) {
  const int before = landscape::LandscapeCount;
  tGLFractalHDS first;
  tGLFractalHDS second;
  EXPECT_EQ(first.Name, "RandomLandscape" + std::to_string(before + 1));
  EXPECT_EQ(second.Name, "RandomLandscape" + std::to_string(before + 2));
}

// Both values are held as 128ths and divided back by the getters: 1.5 x 128 = 192 and -0.25 x 128
// = -32. A negative transparency is stored as given, with no clamp.
TEST(LandscapeParameters, SeaLevelAndTransparencyAreHeldIn128ths) {
  tGLFractalHDS l;
  l.SetSeaLevel(1.5f);
  EXPECT_EQ(l.SeaElevation, 192.0f);
  EXPECT_EQ(l.SeaLevel(), 1.5f);
  l.SetSeaTransparency(-0.25f);
  EXPECT_EQ(l.TransparencyDepth, -32.0f);
  EXPECT_EQ(l.SeaTransparency(), -0.25f);
}

// The vector (3, 0, -4) has length 5, so it is stored as (0.6, 0, -0.8), and the w of 9 is
// replaced by 0.
TEST(LandscapeParameters, LightDirectionIsStoredAtUnitLengthWithWZero) {
  tGLFractalHDS l;
  l.SetLightDirection({3, 0, -4, 9});
  EXPECT_FLOAT_EQ(l.LightDirection.x, 0.6f);
  EXPECT_EQ(l.LightDirection.y, 0.0f);
  EXPECT_FLOAT_EQ(l.LightDirection.z, -0.8f);
  EXPECT_EQ(l.LightDirection.w, 0.0f);
}

namespace {
// Red ignores all of its arguments and returns opaque red. Its only use is as a callback address
// that differs from the default.
platform::TColorVector Red(void*, landscape::tGLBaseRandomHDS*, int, int, double, platform::TVector4f) {
  return {1, 0, 0, 1};
}
}  // namespace

// A callback whose Code is null replaces both halves: the default code comes back, and the object
// becomes the landscape itself rather than the object that was passed.
TEST(LandscapeParameters, AnEmptyLandCoverCallbackInstallsTheDefault) {
  tGLFractalHDS l;
  int object = 0;
  l.SetLandCoverCallback({&Red, &object});
  EXPECT_EQ(l.LandCoverCallback.Code, &Red);
  EXPECT_EQ(l.LandCoverCallback.Object, &object);
  l.SetLandCoverCallback({nullptr, &object});
  EXPECT_NE(l.LandCoverCallback.Code, &Red);
  EXPECT_EQ(l.LandCoverCallback.Object, static_cast<void*>(&l));
}

// A tiling case holds the map size that is set and the tile size and tiles per texture expected on
// the linked renderer.
struct TilingCase {
  int mapSize, tileSize;
  float tilesPerTexture;
};

class MapSizing : public ::testing::TestWithParam<TilingCase> {};

// The renderer is linked before SetMapSize, since only a linked renderer gets retiled. MaxPoolSize
// is 2 x mapSize squared; for 16 that is 512, the same as the default.
TEST_P(MapSizing, TilesALinkedRenderer) {
  const TilingCase c = GetParam();
  TGLTerrainRenderer renderer;
  tGLFractalHDS l;
  l.SetTerrainRenderer(&renderer);
  l.SetMapSize(c.mapSize);
  EXPECT_EQ(renderer.TileSize(), c.tileSize);
  EXPECT_EQ(renderer.TilesPerTexture, c.tilesPerTexture);
  EXPECT_EQ(l.HeightMap.Side(), c.mapSize + 1);
  EXPECT_EQ(l.NormalMap.Side(), c.mapSize + 1);
  EXPECT_EQ(l.MaxPoolSize, 2LL * c.mapSize * c.mapSize);
}

// In each row the tile size is half the map size, never below 8 and never above 32, and tiles per
// texture is the map size over the tile size. For example 128 gives tiles of 32 and 128 / 32 = 4
// tiles per texture.
INSTANTIATE_TEST_SUITE_P(TilingTable, MapSizing,
                         ::testing::Values(TilingCase{8, 8, 1}, TilingCase{16, 8, 2}, TilingCase{32, 16, 2},
                                           TilingCase{64, 32, 2}, TilingCase{128, 32, 4},
                                           TilingCase{256, 32, 8}));

// Sizing without a renderer has no later effect: linking one afterwards does not retile it, so its
// own 64 and 3 stay.
TEST(MapSizingWithoutRenderer, LeavesALaterLinkedRendererUntouched) {
  TGLTerrainRenderer renderer;
  renderer.SetTileSize(64);
  renderer.TilesPerTexture = 3;
  tGLFractalHDS l;  // sized to 16 during construction, with no renderer
  l.SetMapSize(128);
  l.SetTerrainRenderer(&renderer);
  EXPECT_EQ(renderer.TileSize(), 64);
  EXPECT_EQ(renderer.TilesPerTexture, 3.0f);
}

// Growing from 16 to 32 keeps the old cell at [3][4]. Points beyond the old side of 17, such as
// [32][32], read 0.
TEST(MapSizingWithoutRenderer, ResizingKeepsHeights) {
  tGLFractalHDS l;
  l.HeightMap[3][4] = 12;
  l.SetMapSize(32);
  EXPECT_EQ(l.HeightMap[3][4], 12.0f);
  EXPECT_EQ(l.HeightMap[32][32], 0.0f);
}

// The requested size is rounded up to a power of two, with 8 as the minimum: 9 becomes 16, 33
// becomes 64, and 32 stays 32.
TEST(TerrainRendererTileSize, IsAPowerOfTwoOfAtLeastEight) {
  TGLTerrainRenderer r;
  const int cases[][2] = {{1, 8}, {4, 8}, {8, 8}, {9, 16}, {16, 16}, {33, 64}, {32, 32}};
  for (const auto& c : cases) {
    r.SetTileSize(c[0]);
    EXPECT_EQ(r.TileSize(), c[1]) << c[0];
  }
}

// Each height is 100 x x + y, so a value names its own point; for example 1503 is point (15, 3).
class PointQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int x = 0; x <= 16; ++x)
      for (int y = 0; y <= 16; ++y) l.HeightMap[x][y] = static_cast<float>(100 * x + y);
  }
  tGLFractalHDS l;
};

// Cyclic coordinates wrap with period 16, not the side of 17: -1 maps to 15, 16 to 0, -16 to 0,
// and 17 to 1.
TEST_F(PointQueries, CyclicPointsWrapAroundTheMap) {
  l.SetCyclic(true);
  EXPECT_EQ(l.PointHeight(-1, 0), l.HeightMap[15][0]);
  EXPECT_EQ(l.PointHeight(16, 3), l.HeightMap[0][3]);
  EXPECT_EQ(l.PointHeight(-16, -16), l.HeightMap[0][0]);
  EXPECT_EQ(l.PointHeight(5, 17), l.HeightMap[5][1]);
}

// Without wrapping, each coordinate is clamped to 0 .. 16, so (40, -7) reads point (16, 0).
TEST_F(PointQueries, NonCyclicPointsAreClampedToTheEdges) {
  l.SetCyclic(false);
  EXPECT_EQ(l.PointHeight(-1, 0), l.HeightMap[0][0]);
  EXPECT_EQ(l.PointHeight(16, 3), l.HeightMap[16][3]);
  EXPECT_EQ(l.PointHeight(40, -7), l.HeightMap[16][0]);
}

TEST_F(PointQueries, InterpolationAtAGridPointIsItsHeight) {
  l.HeightMap[3][5] = 17.25f;
  EXPECT_EQ(l.InterpolatedHeight(3.0f, 5.0f), 17.25f);
}

TEST_F(PointQueries, InterpolationUsesTheTriangleOfTheCell) {
  // Heights that no plane fits, so each triangle gives its own answer.
  l.HeightMap[2][2] = 0;
  l.HeightMap[3][2] = 8;
  l.HeightMap[2][3] = 4;
  l.HeightMap[3][3] = 100;
  // fx = 0.5 > fy = 0.25: triangle (3,2), (2,2), (3,3).
  // 8 + (0 - 8) * 0.5 + (100 - 8) * 0.25 = 27
  EXPECT_EQ(l.InterpolatedHeight(2.5f, 2.25f), 27.0f);
  // fx = 0.25 <= fy = 0.5: triangle (2,3), (3,3), (2,2).
  // 4 + (100 - 4) * 0.25 + (0 - 4) * 0.5 = 26
  EXPECT_EQ(l.InterpolatedHeight(2.25f, 2.5f), 26.0f);
  // On the diagonal fx = fy: second triangle. 4 + 96 * 0.5 + (-4) * 0.5 = 50
  EXPECT_EQ(l.InterpolatedHeight(2.5f, 2.5f), 50.0f);
}

// The altitude is (height - MinHeight) / HeightRange x 1000. Heights outside the range are not
// clamped: 200 gives (200 + 100) / 200 x 1000 = 1500.
TEST_F(PointQueries, RelativeAltitudeIsPerMilleOfTheRange) {
  l.MinHeight = -100;
  l.HeightRange = 200;
  l.HeightMap[1][1] = -100;
  l.HeightMap[1][2] = 100;
  l.HeightMap[1][3] = 0;
  l.HeightMap[1][4] = 200;
  EXPECT_EQ(l.RelativeAltitude(1, 1), 0.0f);
  EXPECT_EQ(l.RelativeAltitude(1, 2), 1000.0f);
  EXPECT_EQ(l.RelativeAltitude(1, 3), 500.0f);
  EXPECT_EQ(l.RelativeAltitude(1, 4), 1500.0f);
}

// With no renderer linked, both the scale and the extents throw. Once linked, an inner extent is
// scale x MapSize x 0.95, so 2 x 16 x 0.95 = 30.4. RendererScale returns the renderer's own scale,
// so a write through it changes the renderer.
TEST(RendererLink, ScaleAndExtentsNeedARenderer) {
  tGLFractalHDS l;
  try {
    l.RendererScale();
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No TerrainRenderer defined");
  }
  EXPECT_THROW(l.InnerExtentX(), std::runtime_error);
  TGLTerrainRenderer renderer;
  l.SetTerrainRenderer(&renderer);
  renderer.Scale = {2, 3, 1};
  EXPECT_EQ(l.InnerExtentX(), static_cast<float>(2 * 16 * 0.95L));
  EXPECT_EQ(l.InnerExtentY(), static_cast<float>(3 * 16 * 0.95L));
  l.RendererScale().z = 5;
  EXPECT_EQ(renderer.Scale.z, 5.0f) << "the scale is live";
}

// With a renderer linked, the last task the pipeline names is the renderer update, and the normal
// and light maps are empty afterwards. Depth 3 gives a side of 2^3 + 1 = 9.
TEST(Pipeline, EndsUpdatingTheRendererWithTheShadingMapsReleased) {
  TGLTerrainRenderer renderer;
  tGLFractalHDS l;
  l.SetTerrainRenderer(&renderer);
  l.SetDepth(3);
  l.LandCover = false;
  l.GenerateLandscape();
  EXPECT_EQ(l.TaskName, " Updating terrain renderer");
  EXPECT_EQ(l.TaskProgress, 0);
  EXPECT_TRUE(l.NormalMap.Empty());
  EXPECT_TRUE(l.LightMap.Empty());
  EXPECT_EQ(l.HeightMap.Side(), 9);
}

// Without a renderer the pipeline throws only after the heights are done: every point is defined,
// HeightRange is set, and the task name is left at "Landscape generation".
TEST(Pipeline, WithoutARendererStopsAfterTheHeightsAreComplete) {
  tGLFractalHDS l;
  l.RainErosion = false;
  try {
    l.GenerateLandscape();
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No TerrainRenderer defined");
  }
  for (int x = 0; x <= 16; ++x)
    for (int y = 0; y <= 16; ++y) EXPECT_NE(l.HeightMap[x][y], landscape::UndefinedHeight);
  EXPECT_EQ(l.HeightRange, l.MaxHeight - l.MinHeight);
  EXPECT_EQ(l.TaskName, "Landscape generation");
}

// The step callback receives each step's name and then a null, which the test records as "end".
// SeaErosion and Stepped add ErodeBySea and MakeSteps, and LandCover is off here.
TEST(Pipeline, ReportsEachStepItRunsInOrder) {
  TGLTerrainRenderer renderer;
  tGLFractalHDS l;
  l.SetTerrainRenderer(&renderer);
  l.SetDepth(3);
  l.LandCover = false;
  l.SeaErosion = true;
  l.Stepped = true;
  l.StepCount = 4;
  std::string steps;
  l.OnPipelineStep = [&](const char* s) { steps += s ? std::string(s) + " " : "end"; };
  l.GenerateLandscape();
  EXPECT_EQ(steps,
            "ResetHeights ComputeHeights ErodeByRain ErodeByLife ErodeBySea MakeSteps LevelSea MatchCyclicEdges "
            "ResetLightMap end");
}

// A depth of 25 makes the map 2^25 on a side. The allocation fails with bad_alloc after MapSize
// has already changed, and the half-sized landscape must still be destroyable.
TEST(OutOfMemory, ADepthTooLargeFailsAndLeavesTheLandscapeDestructible) {
  TGLTerrainRenderer renderer;
  auto l = std::make_unique<tGLFractalHDS>();
  l->SetTerrainRenderer(&renderer);
  EXPECT_THROW(l->SetDepth(25), std::bad_alloc);
  EXPECT_EQ(l->MapSize, 1 << 25) << "MapSize already holds the new value";
  l.reset();  // must neither crash nor take long
}
