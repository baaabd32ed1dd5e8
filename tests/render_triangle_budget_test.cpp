// The frame's cost does not grow with the map: on grounds of every depth from
// the default 7 to 12, seen as the window shows them at its defaults, a frame
// plan stays within the triangle budget, binds few textures (the distant ground
// comes from the far field) and keeps the nearest level's detail. Checked
// without a graphics context.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <numbers>
#include <string>

#include "platform/gl/frame_plan.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"
#include "platform/gl/view_setup.h"
#include "render_sources.h"

namespace render_test {
namespace {

using namespace platform::gl;

constexpr int kTileSize = 32;
constexpr float kCubeScale = 4;  // the tile-scale trackbars' default
constexpr int kViewWidth = 659, kViewHeight = 368;

// Heights like those of the default landscape: between -1537 and -16, smooth
// hills over a levelled sea floor, and a cliff of about 1300 (steeper than any
// of the default landscape's). Waves along each axis come from tables, so that
// the largest ground is made quickly.
class LandscapeLikeHeights {
 public:
  explicit LandscapeLikeHeights(int mapSize) : n_(mapSize), along_(static_cast<std::size_t>(mapSize)) {
    for (int i = 0; i < n_; ++i) {
      const double a = 2 * std::numbers::pi * i / n_;
      along_[static_cast<std::size_t>(i)] = {std::sin(3 * a),  std::cos(2 * a),  std::sin(11 * a), std::cos(11 * a),
                                             std::sin(5 * a),  std::cos(5 * a),  std::sin(97 * a), std::sin(89 * a)};
    }
  }
  int operator()(int u, int v) const {
    u = (u % n_ + n_) % n_;
    v = (v % n_ + n_) % n_;
    const Waves& x = along_[static_cast<std::size_t>(u)];
    const Waves& y = along_[static_cast<std::size_t>(v)];
    // -800 + 500 sin 3x cos 2y + 250 sin(11x + 5y) + 40 sin 97x sin 89y
    double h = -800 + 500 * x[0] * y[1] + 250 * (x[2] * y[5] + x[3] * y[4]) + 40 * x[6] * y[7];
    if (u == n_ / 3 && v < n_ / 2) h += 1300;
    return static_cast<int>(std::clamp(h, -1537.0, -16.0));
  }

 private:
  using Waves = std::array<double, 8>;
  int n_;
  std::vector<Waves> along_;
};

struct BudgetView {
  const char* name;
  float altitude;  // above the ground, before the cube's Y scale
  float turn, pitch;
};

// A landscape of the given depth as the window's view shows it at its
// defaults: renderer scale (1, 1, MapSize / 128), depth of view
// MapSize x 1.4142 x 15 / 10 x the cube's X scale, quality distance half of it,
// the camera placed over (MapSize / 8, MapSize^2 / 1024) as after a build.
struct WindowLikeView {
  int mapSize;
  FormulaSource source;
  platform::TGLTerrainRenderer renderer;
  TerrainField field;
  TerrainFrame frame;
  float depthOfView;

  explicit WindowLikeView(int depth) : mapSize(1 << depth) {
    renderer.SetTileSize(kTileSize);
    renderer.TilesPerTexture = static_cast<float>(mapSize / kTileSize);
    renderer.Scale = {1, 1, mapSize / 128.0f};
    source.height = LandscapeLikeHeights(mapSize);
    renderer.SetHeightDataSource(&source);
    field.Update(renderer);
    frame = MakeTerrainFrame({kCubeScale, kCubeScale, kCubeScale}, renderer.Scale);
    depthOfView = static_cast<float>(mapSize * 1.4142 * 15 / 10 * kCubeScale);
  }
  ~WindowLikeView() { renderer.SetHeightDataSource(nullptr); }

  FramePlan Plan(const BudgetView& v, const DetailSettings& detail) const {
    const double u = mapSize / 8.0, w = static_cast<double>(mapSize) * mapSize / 1024;
    const Vec3 ground = frame.SceneOf(u, w, field.GroundHeight(u, w));
    platform::TGLCamera camera;
    camera.Position = {static_cast<float>(ground.x), static_cast<float>(ground.y) + v.altitude * kCubeScale,
                       static_cast<float>(ground.z)};
    camera.DepthOfView = depthOfView;
    camera.Turn(v.turn);
    camera.Pitch(v.pitch);
    FramePlan plan;
    PlanFrame(field, MakeViewSetup(camera, kViewWidth, kViewHeight), frame, detail, plan);
    return plan;
  }

  DetailSettings Defaults() const {
    DetailSettings d;
    d.qualityDistance = depthOfView / 2;
    return d;
  }
};

int Triangles(const FramePlan& plan) {
  int total = 0;
  for (const Piece& p : plan.pieces) total += PieceTriangles(p);
  return total;
}

const BudgetView kViews[] = {
    {"the placed camera looking level", 10, 0, 0},
    {"turned along the first axis", 10, 90, 0},
    {"just over the ground", 1, 45, 0},
    {"looking a little down", 10, -30, -10},
    {"from high looking down", 100, 60, -35},
};

class TriangleBudget : public ::testing::TestWithParam<int> {};

TEST_P(TriangleBudget, EveryViewStaysWithinTheBudgetWithFewBindsAndTheNearestLevelsDetail) {
  const WindowLikeView window(GetParam());
  ASSERT_TRUE(window.field.AllLoaded());
  const DetailSettings detail = window.Defaults();
  DetailSettings unlimited = detail;
  unlimited.triangleBudget = 0;
  for (const BudgetView& v : kViews) {
    const FramePlan plan = window.Plan(v, detail);
    const int triangles = Triangles(plan);
    EXPECT_GT(triangles, 0) << v.name;
    EXPECT_LE(triangles, detail.triangleBudget) << v.name;
    // One bind per tile drawn with its own texture near the eye, and the far
    // field's (without it, hundreds on the larger maps).
    EXPECT_LE(plan.groups.size(), 50u) << v.name;
    const FramePlan free = window.Plan(v, unlimited);
    EXPECT_EQ(plan.levels[0].range, free.levels[0].range) << v.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TriangleBudget, ::testing::Range(7, 13),
                         [](const auto& info) { return "depth" + std::to_string(info.param); });

// At the default depth the budget has nothing to do: the ground is drawn as
// it always was.
TEST(TriangleBudget, LeavesTheDefaultDepthsLevelsAsTheyAre) {
  const WindowLikeView window(7);
  DetailSettings unlimited = window.Defaults();
  unlimited.triangleBudget = 0;
  const FramePlan plan = window.Plan(kViews[0], window.Defaults());
  const FramePlan free = window.Plan(kViews[0], unlimited);
  ASSERT_EQ(plan.levels.size(), free.levels.size());
  for (std::size_t l = 0; l < plan.levels.size(); ++l) EXPECT_EQ(plan.levels[l].range, free.levels[l].range) << l;
  EXPECT_EQ(Triangles(plan), Triangles(free));
}

}  // namespace
}  // namespace render_test
