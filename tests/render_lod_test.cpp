// The scene's geometry: where the grid stands in the scene, the lens, the
// level-of-detail distances and the crack-free meeting of levels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "platform/gl/frame_plan.h"
#include "platform/gl/lod_levels.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"
#include "platform/gl/view_setup.h"
#include "render_sources.h"
#include "vertex_placement.h"

namespace render_test {
namespace {

using namespace platform::gl;

TEST(TerrainFrame, FirstAxisAlongMinusXSecondAlongZHeightsUpScaledByScaleZOver128) {
  const TerrainFrame f = MakeTerrainFrame({4, 3, 2}, {1.5f, 0.5f, 2});
  const Vec3 p = f.SceneOf(10, 20, 128);
  EXPECT_DOUBLE_EQ(p.x, -10 * 4 * 1.5);
  EXPECT_DOUBLE_EQ(p.y, 128 * 3 * 2.0 / 128);
  EXPECT_DOUBLE_EQ(p.z, 20 * 2 * 0.5);
  double u, v, h;
  f.GridOf(p, u, v, h);
  EXPECT_DOUBLE_EQ(u, 10);
  EXPECT_DOUBLE_EQ(v, 20);
  EXPECT_DOUBLE_EQ(h, 128);
}

TEST(ViewSetup, FocalLengthGivesThe35MillimetreFieldOfViewAcrossTheWiderSide) {
  platform::TGLCamera camera;
  camera.FocalLength = 50;
  camera.DepthOfView = 1000;
  const ViewSetup wide = MakeViewSetup(camera, 659, 368);
  EXPECT_NEAR(wide.halfAngleX, std::atan(18.0 / 50), 1e-12);
  EXPECT_NEAR(std::tan(wide.halfAngleY), std::tan(wide.halfAngleX) * 368 / 659, 1e-12);
  const ViewSetup tall = MakeViewSetup(camera, 368, 659);
  EXPECT_NEAR(tall.halfAngleY, std::atan(18.0 / 50), 1e-12);
  EXPECT_DOUBLE_EQ(wide.farPlane, 1000);
  EXPECT_GT(wide.visibleRadius, 1000);
  camera.FocalLength = 20;
  EXPECT_GT(MakeViewSetup(camera, 659, 368).halfAngleX, wide.halfAngleX);
}

LodInputs DefaultLodInputs() {
  LodInputs in;
  in.pixelsPerRadian = 915;
  in.horizontalStep = 4;
  in.nodeGrid = 8;
  in.levels = 6;
  in.qualityDistance = 543;
  in.clodPrecision = 20;
  in.visibleRadius = 1175;
  return in;
}

TEST(LodLevels, RangesDoubleAndLeaveRoomForCrackFreeMorphing) {
  const LodInputs in = DefaultLodInputs();
  const std::vector<LodLevel> levels = ComputeLodLevels(in);
  ASSERT_EQ(levels.size(), 6u);
  for (std::size_t l = 0; l + 1 < levels.size(); ++l) {
    EXPECT_LT(levels[l].morphStart, levels[l].morphEnd);
    EXPECT_LE(levels[l].morphEnd, levels[l].range);
    EXPECT_GE(levels[l + 1].range, 2 * levels[l].range);
    // A node of the next level that borders this level's nodes lies within
    // this level's range plus its own diagonal across: it must not morph there yet.
    const double side = in.nodeGrid * std::ldexp(in.horizontalStep, static_cast<int>(l + 1));
    const double diagonal = std::sqrt(2.0) * side;
    if (l + 2 < levels.size()) {
      EXPECT_GE(levels[l + 1].morphStart, levels[l].range + diagonal - 1e-9);
    }
  }
  EXPECT_GE(levels.back().range, in.visibleRadius);
  EXPECT_FALSE(std::isfinite(levels.back().morphStart));
}

// A view that reaches thirty times the default one, over many levels: the
// budget coarsens every level but the nearest until the estimate fits, and
// the ranges still leave room for crack-free morphing.
TEST(LodLevels, TheBudgetCoarsensAllButTheNearestLevelAndKeepsTheGroundWhole) {
  LodInputs in = DefaultLodInputs();
  in.levels = 12;
  in.visibleRadius = 35000;
  in.qualityDistance = 17000;
  in.halfAngleX = std::atan(18.0 / 50);
  const std::vector<LodLevel> free = ComputeLodLevels(in);
  const double freeEstimate = EstimateTriangles(in, free);
  for (const double budget : {0.5 * freeEstimate, 25000.0}) {
    in.triangleBudget = budget;
    const std::vector<LodLevel> levels = ComputeLodLevels(in);
    ASSERT_EQ(levels.size(), free.size());
    EXPECT_LE(EstimateTriangles(in, levels), budget);
    EXPECT_GT(EstimateTriangles(in, levels), 0.9 * budget) << "no coarser than the budget needs";
    EXPECT_EQ(levels[0].range, free[0].range);
    for (std::size_t l = 1; l < levels.size(); ++l) {
      EXPECT_LE(levels[l].range, free[l].range);
      const double diagonal = std::sqrt(2.0) * in.nodeGrid * std::ldexp(in.horizontalStep, static_cast<int>(l));
      if (l + 1 < levels.size()) {
        EXPECT_LT(levels[l].morphStart, levels[l].morphEnd);
        EXPECT_LE(levels[l].morphEnd, levels[l].range);
        EXPECT_GE(levels[l].morphStart, levels[l - 1].range + diagonal - 1e-9) << l;
      }
    }
    EXPECT_GE(levels.back().range, in.visibleRadius);
  }
  // A budget the nearest level alone exceeds: as coarse as the ground allows.
  in.triangleBudget = 1000;
  const std::vector<LodLevel> coarsest = ComputeLodLevels(in);
  EXPECT_EQ(coarsest[0].range, free[0].range);
  EXPECT_LT(EstimateTriangles(in, coarsest), 25000);
  // Within the budget nothing changes.
  in.triangleBudget = freeEstimate;
  const std::vector<LodLevel> same = ComputeLodLevels(in);
  for (std::size_t l = 0; l < same.size(); ++l) EXPECT_EQ(same[l].range, free[l].range);
}

// The far field stands in for the tiles' textures where one of its texels
// covers at most kFarFieldMostPixelsPerTexel pixels, and on every level
// coarser than a tile; never on the nearest level.
TEST(LodLevels, FarFieldLevelsBeginWhereItsTexelsAreSmallOrTheStepExceedsATile) {
  LodInputs in = DefaultLodInputs();
  in.levels = 10;
  in.visibleRadius = 30000;
  for (const double texelsPerStep : {0.0, 0.25, 1.0, 4.0}) {
    for (const int tileLevels : {3, 6}) {
      in.farTexelsPerStep = texelsPerStep;
      in.tileLevels = tileLevels;
      const std::vector<LodLevel> levels = ComputeLodLevels(in);
      const double from = in.horizontalStep * in.pixelsPerRadian / (texelsPerStep * kFarFieldMostPixelsPerTexel);
      EXPECT_FALSE(levels[0].farField);
      for (std::size_t l = 1; l < levels.size(); ++l) {
        const bool far = texelsPerStep > 0 && (static_cast<int>(l) >= tileLevels || levels[l - 1].range >= from);
        EXPECT_EQ(levels[l].farField, far) << "level " << l << ", " << texelsPerStep << " texels per step";
      }
    }
  }
}

TEST(LodLevels, FinerNearerThanTheQualityDistanceCoarserBeyondAndPrecisionLoosens) {
  LodInputs in = DefaultLodInputs();
  in.qualityDistance = 1e9;  // everything "near": the plain pixel tolerance
  const double near = ComputeLodLevels(in)[0].range;
  in.qualityDistance = 0;  // everything "far": twice the tolerance
  const double far = ComputeLodLevels(in)[0].range;
  EXPECT_DOUBLE_EQ(near, 2 * far);
  in.clodPrecision = 40;
  EXPECT_DOUBLE_EQ(ComputeLodLevels(in)[0].range, far / 2);
  // The ranges follow the view's projection, not a fixed ladder.
  in.pixelsPerRadian *= 2;
  EXPECT_DOUBLE_EQ(ComputeLodLevels(in)[0].range, far);
}

// A rough endless ground seen from low over it: several levels meet.
struct CrackFixture : ::testing::Test {
  FormulaSource source;
  platform::TGLTerrainRenderer renderer;
  TerrainField field;
  FramePlan plan;

  void LookFrom(float x, float y, float z, float turn, float pitch, float depthOfView) {
    renderer.SetTileSize(16);
    renderer.TilesPerTexture = 8;  // period 128
    source.height = [](int u, int v) { return RoughHeight(u, v, 128); };
    renderer.SetHeightDataSource(&source);
    field.Update(renderer);
    platform::TGLCamera camera;
    camera.Position = {x, y, z};
    camera.DepthOfView = depthOfView;
    camera.Turn(turn);
    camera.Pitch(pitch);
    const DetailSettings detail{depthOfView / 4, 20, true};
    PlanFrame(field, MakeViewSetup(camera, 659, 368), MakeTerrainFrame({4, 4, 4}, {1, 1, 1}), detail, plan);
  }

  // Every point of a piece's border (its grid points there, after morphing),
  // keyed by the border's line; the border runs along u (line v = const) or v.
  using Key = std::tuple<int, long long>;  // axis (0: v = const, 1: u = const), line
  struct Border {
    long long from, to;  // extent along the line
    std::set<std::tuple<float, float, float>> points;
  };
  std::map<Key, std::vector<Border>> Borders() const {
    std::map<Key, std::vector<Border>> out;
    for (const Piece& p : plan.pieces) {
      const long long step = 1LL << p.level;
      long long u0, v0;
      PieceGridPoint(p, 0, 0, u0, v0);
      const long long side = p.quads * step;
      for (int edge = 0; edge < 4; ++edge) {
        Border b;
        const bool alongU = edge < 2;
        const long long line = alongU ? v0 + (edge == 1 ? side : 0) : u0 + (edge == 3 ? side : 0);
        b.from = alongU ? u0 : v0;
        b.to = b.from + side;
        for (int i = 0; i <= p.quads; ++i) {
          const int a = alongU ? i : (edge == 3 ? p.quads : 0);
          const int c = alongU ? (edge == 1 ? p.quads : 0) : i;
          const PlacedVertex pv = PlaceVertex(plan, p, a, c, field);
          b.points.insert({pv.u, pv.v, pv.h});
        }
        out[{alongU ? 0 : 1, line}].push_back(std::move(b));
      }
    }
    return out;
  }

  // Pieces that meet along a stretch of border show the same points there.
  int ExpectSharedBordersAgree() const {
    int shared = 0;
    for (const auto& [key, borders] : Borders()) {
      for (std::size_t i = 0; i < borders.size(); ++i)
        for (std::size_t j = i + 1; j < borders.size(); ++j) {
          const long long lo = std::max(borders[i].from, borders[j].from);
          const long long hi = std::min(borders[i].to, borders[j].to);
          if (hi <= lo) continue;
          ++shared;
          auto within = [&](const std::set<std::tuple<float, float, float>>& points) {
            std::set<std::tuple<float, float, float>> out;
            for (const auto& pt : points) {
              const float along = std::get<0>(key) == 0 ? std::get<0>(pt) : std::get<1>(pt);
              const long long shift = std::get<0>(key) == 0 ? plan.shiftU : plan.shiftV;
              if (along >= static_cast<float>(lo - shift) && along <= static_cast<float>(hi - shift)) out.insert(pt);
            }
            return out;
          };
          EXPECT_EQ(within(borders[i].points), within(borders[j].points))
              << "border " << std::get<0>(key) << " at " << std::get<1>(key) << " from " << lo << " to " << hi;
        }
    }
    return shared;
  }

  std::set<int> LevelsDrawn() const {
    std::set<int> out;
    for (const Piece& p : plan.pieces) out.insert(p.level);
    return out;
  }
};

TEST_F(CrackFixture, LevelsMeetWithoutCracksOnALowLevelView) {
  LookFrom(-100, 40, 300, 20, -5, 2000);
  EXPECT_GE(LevelsDrawn().size(), 3u);
  EXPECT_GT(ExpectSharedBordersAgree(), 100);
}

TEST_F(CrackFixture, LevelsMeetWithoutCracksLookingDownFromHigh) {
  LookFrom(-5000, 600, 7000, -30, -50, 3000);
  EXPECT_GE(LevelsDrawn().size(), 2u);
  EXPECT_GT(ExpectSharedBordersAgree(), 100);
}

}  // namespace
}  // namespace render_test
