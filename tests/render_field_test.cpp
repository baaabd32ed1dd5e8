// The ground as the renderer reads it from its source: which tiles it asks
// for, material uses, failures of tile preparation, ground following.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "platform/gl/frame_plan.h"
#include "platform/gl/grid_meshes.h"
#include "platform/gl/ground_height.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/view_setup.h"
#include "platform/material_library.h"
#include "render_scene_setup.h"
#include "render_sources.h"

namespace render_test {
namespace {

using platform::TGLTerrainRenderer;
using platform::THeightDataType;
using platform::gl::TerrainField;

std::set<std::pair<int, int>> Origins(const std::vector<TileRequest>& requests) {
  std::set<std::pair<int, int>> out;
  for (const TileRequest& r : requests) out.insert({r.left, r.top});
  return out;
}

// Every drawable piece of the ground around a camera at grid position (u, v),
// looking level along the map's second axis, so that the selection reaches
// many repeats of an endless ground; drawn with the tiles' own looks all the
// way (no far field), so that every piece names its tile.
std::vector<platform::gl::Piece> PiecesAround(const TerrainField& field, double u, double v, double depthOfView) {
  platform::TGLCamera camera;
  camera.Position = {static_cast<float>(-u), 20, static_cast<float>(v)};
  camera.Direction = {0, 0, 1};  // towards growing v
  camera.DepthOfView = static_cast<float>(depthOfView);
  platform::gl::FramePlan plan;
  platform::gl::PlanFrame(field, platform::gl::MakeViewSetup(camera, 659, 368), platform::gl::TerrainFrame{},
                          {.qualityDistance = 50, .farFieldMostSide = 0}, plan);
  return plan.pieces;
}

struct Fixture : ::testing::Test {
  FormulaSource source;
  TGLTerrainRenderer renderer;
  platform::TGLMaterialLibrary library;
  TerrainField field;
  Fixture() {
    renderer.SetTileSize(16);
    renderer.MaterialLibrary = &library;
  }
  void Bound(float l, float t, float r, float b) {
    renderer.OnGetTerrainBounds = [=](float& ol, float& ot, float& orr, float& ob) {
      ol = l, ot = t, orr = r, ob = b;
    };
  }
};

TEST_F(Fixture, BoundedGroundAsksForEveryTileInsideItsBoundsOnce) {
  Bound(0, 64, 64, 0);
  renderer.SetHeightDataSource(&source);
  EXPECT_TRUE(field.Update(renderer));
  std::set<std::pair<int, int>> expected;
  for (int top = 0; top < 64; top += 16)
    for (int left = 0; left < 64; left += 16) expected.insert({left, top});
  EXPECT_EQ(Origins(source.prepared), expected);
  EXPECT_EQ(source.prepared.size(), 16u);
  for (const TileRequest& r : source.prepared) {
    EXPECT_EQ(r.size, 17);
    EXPECT_EQ(r.type, THeightDataType::hdtSmallInt);
  }
  EXPECT_FALSE(field.Update(renderer));
  EXPECT_EQ(source.prepared.size(), 16u);
  EXPECT_FALSE(field.Cyclic());
  EXPECT_EQ(field.GridWidth(), 65);
}

TEST_F(Fixture, BoundedGroundDrawsNothingOutsideItsBounds) {
  Bound(0, 64, 64, 0);
  renderer.SetHeightDataSource(&source);
  field.Update(renderer);
  for (const auto& p : PiecesAround(field, 32, -40, 2000)) {
    const long long side = static_cast<long long>(p.quads) << p.level;
    long long u, v;
    platform::gl::PieceGridPoint(p, 0, 0, u, v);
    EXPECT_GE(u, 0);
    EXPECT_GE(v, 0);
    EXPECT_LE(u + side, 64);
    EXPECT_LE(v + side, 64);
  }
  EXPECT_FALSE(PiecesAround(field, 32, -40, 2000).empty());
}

TEST_F(Fixture, BoundsThatCutTilesKeepOnlyTheWholeTilesInside) {
  Bound(-5, 40, 37, 3);  // u from -5 to 37, v from 3 to 40
  renderer.SetHeightDataSource(&source);
  field.Update(renderer);
  EXPECT_EQ(Origins(source.prepared), (std::set<std::pair<int, int>>{{0, 16}, {16, 16}}));
}

TEST_F(Fixture, EndlessGroundReadsOnePeriodAndRepeatsItWithoutNewRequests) {
  renderer.TilesPerTexture = 4;  // period 4 x 16 = 64
  renderer.SetHeightDataSource(&source);
  field.Update(renderer);
  std::set<std::pair<int, int>> expected;
  for (int top = 0; top < 64; top += 16)
    for (int left = 0; left < 64; left += 16) expected.insert({left, top});
  EXPECT_EQ(Origins(source.prepared), expected);
  EXPECT_TRUE(field.Cyclic());
  // Far from the first period, in every direction: many repeats, no new tile.
  std::set<std::pair<long long, long long>> repeats;
  for (const auto& [u, v] : std::vector<std::pair<double, double>>{{1e6, 1e6}, {-5e5, 250}, {33, -7e4}}) {
    for (const auto& p : PiecesAround(field, u, v, 3000)) {
      EXPECT_GE(p.tileI, 0);
      EXPECT_LT(p.tileI, 4);
      EXPECT_GE(p.tileJ, 0);
      EXPECT_LT(p.tileJ, 4);
      repeats.insert({p.tileU / 64, p.tileV / 64});
    }
    field.Update(renderer);
  }
  EXPECT_GT(repeats.size(), 50u);
  EXPECT_EQ(source.prepared.size(), 16u);
  EXPECT_EQ(renderer.TilesInUse().size(), 16u);
}

TEST_F(Fixture, EndlessGroundHeightsWrapWithThePeriod) {
  renderer.TilesPerTexture = 2;  // period 32
  source.height = [](int u, int v) { return RoughHeight(u, v, 32); };
  renderer.SetHeightDataSource(&source);
  field.Update(renderer);
  for (const auto& [u, v] : std::vector<std::pair<int, int>>{{0, 0}, {5, 31}, {-1, -33}, {1000, -1000}})
    EXPECT_EQ(field.Height(u, v), RoughHeight(u, v, 32)) << u << "," << v;
}

TEST_F(Fixture, TileMaterialsCountAsUsedUntilTheTilesAreReleased) {
  Bound(0, 32, 32, 0);
  platform::TBitmap24 image(4, 4);
  platform::TGLLibMaterial& a = library.AddTextureMaterial("A", image);
  platform::TGLLibMaterial& b = library.AddTextureMaterial("B", image);
  library.AddTextureMaterial("Unused", image);
  source.material = [](int left, int) { return std::string(left == 0 ? "A" : "B"); };
  renderer.SetHeightDataSource(&source);
  field.Update(renderer);
  EXPECT_EQ(a.UserCount, 2);
  EXPECT_EQ(b.UserCount, 2);
  EXPECT_EQ(field.Tile(0, 1).material, &a);
  EXPECT_EQ(field.Tile(1, 0).material, &b);
  EXPECT_EQ(library.DeleteUnusedMaterials(), 1);
  // Detaching the source (as a build or the landscape's destruction does)
  // releases the tiles and their materials at once, before any frame.
  renderer.SetHeightDataSource(nullptr);
  EXPECT_EQ(a.UserCount, 0);
  EXPECT_EQ(library.DeleteUnusedMaterials(), 2);
  EXPECT_TRUE(field.Update(renderer));
  EXPECT_TRUE(field.Empty());
}

TEST_F(Fixture, ANewTilingIsReadAfreshAfterTheOldTilesWentBack) {
  Bound(0, 64, 64, 0);
  renderer.SetHeightDataSource(&source);
  field.Update(renderer);
  renderer.SetTileSize(32);
  EXPECT_TRUE(field.Update(renderer));
  EXPECT_EQ(field.TileSize(), 32);
  EXPECT_EQ(renderer.TilesInUse().size(), 4u);
  for (const platform::THeightData* t : renderer.TilesInUse()) EXPECT_EQ(t->Size(), 33);
}

TEST_F(Fixture, FailingTilePreparationIsReportedNotThrown) {
  Bound(0, 32, 32, 0);
  source.fail = true;
  renderer.SetHeightDataSource(&source);
  EXPECT_NO_THROW(field.Update(renderer));
  EXPECT_NE(field.Error().find("cannot be prepared"), std::string::npos);
  EXPECT_FALSE(field.Tile(0, 0).loaded);
  EXPECT_TRUE(PiecesAround(field, 16, -20, 1000).empty());
  EXPECT_EQ(platform::gl::InterpolatedGroundHeight(field, &renderer, {1, 1, 1}, {-3, 0, 3}), 0.0f);
}

TEST(GroundHeight, IsZeroWithoutASource) {
  TerrainField field;
  TGLTerrainRenderer renderer;
  EXPECT_EQ(platform::gl::InterpolatedGroundHeight(field, &renderer, {4, 4, 4}, {-10, 5, 10}), 0.0f);
  EXPECT_EQ(platform::gl::InterpolatedGroundHeight(field, nullptr, {4, 4, 4}, {-10, 5, 10}), 0.0f);
}

// The renderer's ground under scene points against the landscape's own
// interpolation, with a dummy cube scale and a renderer scale that differ per
// axis: the tiles hold heights rounded to whole numbers, so the two agree to
// half a height unit times Scale.z / 128.
TEST(GroundHeight, FollowsTheLandscapesInterpolatedHeight) {
  app::PanelSettings settings;
  settings.Depth = 6;
  settings.Quality = static_cast<int>(app::LandCoverQuality::Basic);
  auto built = BuildLandscape(settings, "");
  const landscape::tGLFractalHDS& l = built->Landscape;
  built->Renderer.Scale = {1.5f, 0.75f, 2.0f};
  const platform::TGLCoordinates cube{4, 3, 2};
  TerrainField field;
  const float perUnit = built->Renderer.Scale.z / 128;
  for (const auto& [u, v] :
       std::vector<std::pair<float, float>>{{0, 0}, {10.25f, 20.5f}, {33.9f, 1.1f}, {63.5f, 62.75f}, {17, 40.125f}}) {
    const platform::TVector3f scene{-u * cube.x * built->Renderer.Scale.x, 1000,
                                    v * cube.z * built->Renderer.Scale.y};
    const float ground = platform::gl::InterpolatedGroundHeight(field, &built->Renderer, cube, scene);
    EXPECT_NEAR(ground, l.InterpolatedHeight(u, v) * perUnit, 0.5f * perUnit + 1e-3f) << u << "," << v;
  }
}

// The camera follows the ground the view shows: the height under it is
// interpolated over the very triangles the grid meshes draw.
TEST_F(Fixture, GroundHeightIsInterpolatedOverTheDrawnTriangles) {
  source.height = [](int u, int v) { return RoughHeight(u, v, 128); };
  renderer.TilesPerTexture = 8;
  renderer.SetHeightDataSource(&source);
  field.Update(renderer);
  const platform::gl::GridMeshData meshes = platform::gl::MakeGridMeshes(field.NodeGrid());
  const long long u0 = 37, v0 = -21;  // any corner
  ASSERT_EQ(meshes.indices.size() % 3, 0u);
  for (std::size_t t = 0; t < meshes.indices.size(); t += 3) {
    double cu = 0, cv = 0, ch = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t vertex = meshes.indices[t + k];
      const long long u = u0 + static_cast<long long>(meshes.points[2 * vertex]);
      const long long v = v0 + static_cast<long long>(meshes.points[2 * vertex + 1]);
      cu += u / 3.0, cv += v / 3.0, ch += field.Height(u, v) / 3.0;
    }
    ASSERT_NEAR(field.GroundHeight(cu, cv), ch, 1e-3) << "triangle " << t / 3;
  }
}

}  // namespace
}  // namespace render_test
