// The frame plan, checked without a graphics context on a table of views, with
// and without the far field: everything the camera sees is covered by exactly
// one piece, neighbouring pieces are at most one level apart, each tile is one
// group and the far field one more, and the model coordinates the vertex stage
// sees stay small and non-negative however far the camera has flown over an
// endless ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl/frame_plan.h"
#include "platform/gl/int_math.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"
#include "platform/gl/view_setup.h"
#include "render_sources.h"

namespace render_test {
namespace {

using namespace platform::gl;

constexpr int kTileSize = 16;
constexpr int kPeriod = 128;  // 8 tiles per side
// Scene units per grid step: the window's default tile scale.
constexpr float kScale = 4;

struct ViewCase {
  const char* name;
  bool cyclic;
  double u, v;       // the camera over grid position (u, v) ...
  float altitude;    // ... this high above height 0, scene units
  float turn, pitch;
  float depthOfView;
  bool farField = true;
};

// Grid square [u0, u0 + side] x [v0, v0 + side] of a piece, in grid steps.
struct Square {
  long long u0, v0, side;
};

Square SquareOf(const Piece& p) {
  Square s;
  PieceGridPoint(p, 0, 0, s.u0, s.v0);
  s.side = static_cast<long long>(p.quads) << p.level;
  return s;
}

class FramePlanViews : public ::testing::TestWithParam<ViewCase> {
 protected:
  FormulaSource source;
  platform::TGLTerrainRenderer renderer;
  TerrainField field;
  ViewSetup view;
  TerrainFrame frame = MakeTerrainFrame({kScale, kScale, kScale}, {1, 1, 1});
  FramePlan plan;
  // Indices of the pieces overlapping each tile square, keyed by its corner.
  std::map<std::pair<long long, long long>, std::vector<int>> byTile;

  void SetUp() override {
    const ViewCase& c = GetParam();
    renderer.SetTileSize(kTileSize);
    renderer.TilesPerTexture = kPeriod / kTileSize;
    if (!c.cyclic)
      renderer.OnGetTerrainBounds = [](float& l, float& t, float& r, float& b) {
        l = 0, t = kPeriod, r = kPeriod, b = 0;
      };
    source.height = [](int u, int v) { return RoughHeight(u, v, kPeriod); };
    renderer.SetHeightDataSource(&source);
    field.Update(renderer);
    platform::TGLCamera camera;
    const Vec3 eye = frame.SceneOf(c.u, c.v, 0);
    camera.Position = {static_cast<float>(eye.x), c.altitude, static_cast<float>(eye.z)};
    camera.DepthOfView = c.depthOfView;
    camera.Turn(c.turn);
    camera.Pitch(c.pitch);
    view = MakeViewSetup(camera, 659, 368);
    PlanFrame(field, view, frame,
              {.qualityDistance = c.depthOfView / 2.0, .farFieldMostSide = c.farField ? kFarFieldMostSide : 0}, plan);
    for (int i = 0; i < static_cast<int>(plan.pieces.size()); ++i) {
      const Square s = SquareOf(plan.pieces[static_cast<std::size_t>(i)]);
      for (long long v = FloorDiv(s.v0, kTileSize); v * kTileSize < s.v0 + s.side; ++v)
        for (long long u = FloorDiv(s.u0, kTileSize); u * kTileSize < s.u0 + s.side; ++u)
          byTile[{u * kTileSize, v * kTileSize}].push_back(i);
    }
  }

  // Pieces in the tile squares that square overlaps or borders.
  std::set<int> PiecesAround(const Square& s) const {
    std::set<int> out;
    for (long long v = FloorDiv(s.v0, kTileSize) - 1; v * kTileSize <= s.v0 + s.side; ++v)
      for (long long u = FloorDiv(s.u0, kTileSize) - 1; u * kTileSize <= s.u0 + s.side; ++u) {
        const auto it = byTile.find({u * kTileSize, v * kTileSize});
        if (it != byTile.end()) out.insert(it->second.begin(), it->second.end());
      }
    return out;
  }

  // Pieces in the tile squares around grid point (u, v).
  std::vector<int> PiecesNear(long long u, long long v) const {
    std::vector<int> out;
    const long long tu = FloorDiv(u, kTileSize) * kTileSize, tv = FloorDiv(v, kTileSize) * kTileSize;
    for (long long du = -kTileSize; du <= kTileSize; du += kTileSize)
      for (long long dv = -kTileSize; dv <= kTileSize; dv += kTileSize) {
        const auto it = byTile.find({tu + du, tv + dv});
        if (it != byTile.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
    return out;
  }
};

TEST_P(FramePlanViews, EveryGridPointInViewIsCoveredAndNoPiecesOverlap) {
  ASSERT_FALSE(plan.pieces.empty());
  bool far = false;
  for (const Piece& p : plan.pieces) {
    const Square s = SquareOf(p);
    // Far field pieces on the levels marked so, and nowhere else; the others
    // lie in their tiles.
    EXPECT_EQ(p.farField, plan.levels[static_cast<std::size_t>(p.level)].farField);
    far = far || p.farField;
    if (!GetParam().cyclic) {
      EXPECT_GE(s.u0, 0);
      EXPECT_GE(s.v0, 0);
      EXPECT_LE(s.u0 + s.side, kPeriod);
      EXPECT_LE(s.v0 + s.side, kPeriod);
    }
    if (p.farField) continue;
    EXPECT_GE(s.u0, p.tileU);
    EXPECT_GE(s.v0, p.tileV);
    EXPECT_LE(s.u0 + s.side, p.tileU + kTileSize);
    EXPECT_LE(s.v0 + s.side, p.tileV + kTileSize);
  }
  if (!GetParam().farField) {
    EXPECT_FALSE(far);
  }
  for (const auto& [corner, pieces] : byTile)
    for (std::size_t i = 0; i < pieces.size(); ++i)
      for (std::size_t j = i + 1; j < pieces.size(); ++j) {
        const Square a = SquareOf(plan.pieces[static_cast<std::size_t>(pieces[i])]);
        const Square b = SquareOf(plan.pieces[static_cast<std::size_t>(pieces[j])]);
        const bool overlap = a.u0 < b.u0 + b.side && b.u0 < a.u0 + a.side && a.v0 < b.v0 + b.side &&
                             b.v0 < a.v0 + a.side;
        EXPECT_FALSE(overlap) << "tile " << corner.first << "," << corner.second;
      }

  // Grid points of the ground that lie well inside the view must be drawn.
  const std::array<Plane, 6> frustum = FrustumPlanes(view.projection * view.view);
  double eu, ev, eh;
  frame.GridOf(view.eye, eu, ev, eh);
  const long long reach = static_cast<long long>(view.visibleRadius / kScale) + 1;
  int seen = 0, missing = 0;
  for (long long v = static_cast<long long>(ev) - reach; v <= static_cast<long long>(ev) + reach; v += 5)
    for (long long u = static_cast<long long>(eu) - reach; u <= static_cast<long long>(eu) + reach; u += 5) {
      if (!GetParam().cyclic && (u < 0 || v < 0 || u > kPeriod || v > kPeriod)) continue;
      const Vec3 point = frame.SceneOf(static_cast<double>(u), static_cast<double>(v), field.Height(u, v));
      const bool inside = std::all_of(frustum.begin(), frustum.end(),
                                      [&](const Plane& p) { return Dot(p.n, point) + p.d > 1e-3; });
      if (!inside) continue;
      ++seen;
      const std::vector<int> near = PiecesNear(u, v);
      const bool covered = std::any_of(near.begin(), near.end(), [&](int i) {
        const Square s = SquareOf(plan.pieces[static_cast<std::size_t>(i)]);
        return u >= s.u0 && u <= s.u0 + s.side && v >= s.v0 && v <= s.v0 + s.side;
      });
      if (!covered && ++missing <= 5) ADD_FAILURE() << "grid point " << u << "," << v << " is in view but not drawn";
    }
  EXPECT_GT(seen, 100);
  EXPECT_EQ(missing, 0);
}

// Where a coarser piece meets a piece two or more levels finer, the finer one
// has vertices the coarser one cannot morph to: the ground cracks.
TEST_P(FramePlanViews, NeighbouringPiecesAreAtMostOneLevelApart) {
  ASSERT_FALSE(plan.pieces.empty());
  int borders = 0;
  for (const Piece& p : plan.pieces) {
    const Square a = SquareOf(p);
    for (int j : PiecesAround(a)) {
      const Piece& q = plan.pieces[static_cast<std::size_t>(j)];
      const Square b = SquareOf(q);
      const long long alongU = std::min(a.u0 + a.side, b.u0 + b.side) - std::max(a.u0, b.u0);
      const long long alongV = std::min(a.v0 + a.side, b.v0 + b.side) - std::max(a.v0, b.v0);
      const bool touch = (alongU == 0 && alongV > 0) || (alongV == 0 && alongU > 0);
      if (!touch) continue;
      ++borders;
      EXPECT_LE(std::abs(p.level - q.level), 1) << "at " << a.u0 << "," << a.v0;
    }
  }
  EXPECT_GT(borders, 0);
}

TEST_P(FramePlanViews, EachTileIsOneGroupAndTheFarFieldOneMoreNearestFirst) {
  ASSERT_FALSE(plan.groups.empty());
  std::set<std::pair<int, int>> tiles;
  int next = 0, farGroups = 0;
  double nearest = 0;
  for (const PieceGroup& g : plan.groups) {
    EXPECT_EQ(g.first, next);
    double groupNearest = std::numeric_limits<double>::infinity();
    for (int i = g.first; i < g.first + g.count; ++i)
      groupNearest = std::min(groupNearest, plan.pieces[static_cast<std::size_t>(i)].distance);
    EXPECT_GE(groupNearest, nearest);
    nearest = groupNearest;
    next += g.count;
    if (g.look == PieceGroup::Look::kFarField) {
      ++farGroups;
      for (int i = g.first; i < g.first + g.count; ++i) EXPECT_TRUE(plan.pieces[static_cast<std::size_t>(i)].farField);
      continue;
    }
    EXPECT_TRUE(tiles.insert({g.tileI, g.tileJ}).second) << "tile " << g.tileI << "," << g.tileJ << " twice";
    EXPECT_EQ(plan.tileNearest[static_cast<std::size_t>(g.tileJ) * field.TilesU() + g.tileI], groupNearest);
    for (int i = g.first; i < g.first + g.count; ++i) {
      const Piece& p = plan.pieces[static_cast<std::size_t>(i)];
      EXPECT_FALSE(p.farField);
      EXPECT_EQ(p.tileI, g.tileI);
      EXPECT_EQ(p.tileJ, g.tileJ);
      // The tile's material is that of its place in the period.
      EXPECT_EQ(p.tileI, FloorMod(FloorDiv(p.tileU, kTileSize), field.TilesU()));
      EXPECT_EQ(p.tileJ, FloorMod(FloorDiv(p.tileV, kTileSize), field.TilesV()));
    }
  }
  EXPECT_EQ(next, static_cast<int>(plan.pieces.size()));
  const bool far = std::any_of(plan.pieces.begin(), plan.pieces.end(), [](const Piece& p) { return p.farField; });
  EXPECT_EQ(farGroups, far ? 1 : 0);
}

// The vertex stage computes in single precision and wraps its height lookup
// with %, which is undefined for negative numbers in GLSL.
TEST_P(FramePlanViews, ModelCoordinatesStaySmallWholeAndNonNegative) {
  ASSERT_FALSE(plan.pieces.empty());
  if (!GetParam().cyclic) {
    EXPECT_EQ(plan.shiftU, 0);
    EXPECT_EQ(plan.shiftV, 0);
    return;
  }
  EXPECT_EQ(plan.shiftU % kPeriod, 0);
  EXPECT_EQ(plan.shiftV % kPeriod, 0);
  // Everything drawn lies within the view's reach of the eye, which is less
  // than this many grid steps beyond the period's corner.
  const long long most = kPeriod + 2 * (static_cast<long long>(view.visibleRadius / kScale) + kPeriod);
  for (const Piece& p : plan.pieces) {
    const Square s = SquareOf(p);
    EXPECT_GE(p.nodeU - plan.shiftU, 0);
    EXPECT_GE(p.nodeV - plan.shiftV, 0);
    EXPECT_LE(s.u0 + s.side - plan.shiftU, most);
    EXPECT_LE(s.v0 + s.side - plan.shiftV, most);
  }
  // The eye in model coordinates is the eye relative to the shifted corner.
  const Vec3 corner = frame.SceneOf(static_cast<double>(plan.shiftU), static_cast<double>(plan.shiftV), 0);
  EXPECT_DOUBLE_EQ(plan.eye.x, view.eye.x - corner.x);
  EXPECT_DOUBLE_EQ(plan.eye.z, view.eye.z - corner.z);
}

INSTANTIATE_TEST_SUITE_P(
    Views, FramePlanViews,
    ::testing::Values(ViewCase{"level over the first period", true, 60, 40, 30, 0, 0, 4000},
                      ViewCase{"level, without a far field", true, 60, 40, 30, 0, 0, 4000, false},
                      ViewCase{"turned, beyond the first period", true, 300, -250, 20, 135, -3, 6000},
                      ViewCase{"far along both axes", true, 1e6, 1e6, 30, -60, -5, 4000},
                      ViewCase{"far along minus u", true, -5e5, 250, 30, 90, 0, 4000},
                      ViewCase{"beyond single precision", true, 3e7, -2e7, 40, 20, -10, 4000},
                      ViewCase{"looking down from high", true, 70, 90, 1500, 30, -70, 6000},
                      ViewCase{"bounded, from outside looking in", false, -40, -30, 60, -135, -10, 3000},
                      ViewCase{"bounded, over the middle looking down", false, 64, 64, 800, 180, -80, 4000},
                      ViewCase{"bounded, across, without a far field", false, -40, -30, 60, -135, -10, 3000, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
      return n;
    });

}  // namespace
}  // namespace render_test
