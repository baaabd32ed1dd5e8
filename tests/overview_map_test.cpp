// The overview map's geometry: its square in the view, the camera's marker on
// the map picture and the scene position a point of the map stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/core/overview_map.h"

namespace {

struct SquareCase {
  int width, height;
  app::MapSquare expected;
};

class MapSquare : public testing::TestWithParam<SquareCase> {};

TEST_P(MapSquare, StandsInTheTopRightCornerAThirdOfTheHeight) {
  const SquareCase c = GetParam();
  const app::MapSquare s = app::MapSquareIn(c.width, c.height);
  EXPECT_EQ(s.Left, c.expected.Left);
  EXPECT_EQ(s.Top, c.expected.Top);
  EXPECT_EQ(s.Side, c.expected.Side);
}

INSTANTIATE_TEST_SUITE_P(Views, MapSquare,
                         testing::Values(SquareCase{800, 600, {592, 8, 200}},
                                         SquareCase{659, 368, {529, 8, 122}},
                                         // a third would be 100: at least 120
                                         SquareCase{500, 300, {372, 8, 120}},
                                         // too small a view for 120: what it holds
                                         SquareCase{300, 90, {218, 8, 74}}));

struct FrameCase {
  const char* what;
  app::MapFrame frame;
};

class MapPosition : public testing::TestWithParam<FrameCase> {};

// A point of the map puts the camera where the marker then shows that point,
// its height and view kept.
TEST_P(MapPosition, APointOfTheMapIsWhereTheMarkerThenStands) {
  const app::MapFrame f = GetParam().frame;
  platform::TGLCamera camera;
  camera.Position = {-3, 17, 5};
  for (const auto& [u, v] : {std::pair{0.25, 0.75}, {0.5, 0.5}, {0.01, 0.93}, {0.9, 0.05}}) {
    camera.Position = app::ScenePositionAt(u, v, camera, f);
    EXPECT_EQ(camera.Position.y, 17.0f);
    const app::MapMarker m = app::MarkerOf(camera, f);
    EXPECT_NEAR(m.U, u, 1e-6) << GetParam().what;
    EXPECT_NEAR(m.V, v, 1e-6) << GetParam().what;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, MapPosition,
                         testing::Values(FrameCase{"depth 8, scale 4", {{4, 4, 4}, {1, 1, 2}, 256, false}},
                                         FrameCase{"cyclic, uneven scales", {{2, 3, 5}, {1, 1, 0.5f}, 64, true}}));

// The first map index runs along -X, the second along +Z: a camera over
// scene point (-x, z) stands at (x, z) / MapSize of a landscape of unit
// scales, and looks to the right of the picture along -X, up it along -Z.
TEST(MapMarker, FollowsTheMapsAxesAndHeading) {
  const app::MapFrame f{{1, 1, 1}, {1, 1, 1}, 100, false};
  platform::TGLCamera camera;
  camera.Position = {-30, 5, 60};
  struct Look {
    platform::TVector3f direction;
    double heading;
  };
  const double pi = std::numbers::pi;
  for (const Look& look : {Look{{0, 0, -1}, -pi / 2}, Look{{-1, 0, 0}, 0}, Look{{0, 0, 1}, pi / 2},
                           Look{{0.6f, -0.8f, 0}, pi}}) {
    camera.Direction = look.direction;
    const app::MapMarker m = app::MarkerOf(camera, f);
    EXPECT_NEAR(m.U, 0.3, 1e-9);
    EXPECT_NEAR(m.V, 0.6, 1e-9);
    EXPECT_NEAR(std::remainder(m.Heading - look.heading, 2 * pi), 0, 1e-6);
  }
}

// A cyclic landscape repeats: the marker shows the position modulo the
// period, and a point of the map moves the camera within the period it is in.
TEST(MapMarker, CyclicPositionIsTakenModuloThePeriod) {
  const app::MapFrame f{{1, 1, 1}, {1, 1, 1}, 100, true};
  platform::TGLCamera camera;
  camera.Position = {-330, 5, -140};  // grid (330, -140): periods 3 and -2
  const app::MapMarker m = app::MarkerOf(camera, f);
  EXPECT_NEAR(m.U, 0.3, 1e-6);
  EXPECT_NEAR(m.V, 0.6, 1e-6);
  const platform::TVector3f p = app::ScenePositionAt(0.5, 0.25, camera, f);
  EXPECT_NEAR(p.x, -350, 1e-3);
  EXPECT_NEAR(p.z, -175, 1e-3);
}

}  // namespace
