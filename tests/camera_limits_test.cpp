// The flying camera's limits: the ceiling its depth of view sets, and the
// tilt that stops at 89 degrees instead of turning the view over.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/core/camera_limits.h"

namespace {

// The viewing direction's angle above the horizon, in degrees.
double Tilt(const platform::TGLCamera& c) { return std::asin(c.Direction.y) * 180 / std::numbers::pi; }

// Pitches as the mouse look does: as far as the limit lets it.
void LimitedPitch(platform::TGLCamera& c, float degrees) { c.Pitch(app::BoundedPitch(c, degrees)); }

struct TiltCase {
  const char* what;
  float start;   // pitched from level, degrees
  float pitch;   // the pitch asked for
  double tilt;   // the tilt afterwards
};

class TiltLimit : public testing::TestWithParam<TiltCase> {};

TEST_P(TiltLimit, StopsAt89DegreesAndNeverTurnsTheViewOver) {
  const TiltCase c = GetParam();
  platform::TGLCamera camera;
  camera.Pitch(c.start);
  LimitedPitch(camera, c.pitch);
  EXPECT_NEAR(Tilt(camera), c.tilt, 1e-3) << c.what;
  EXPECT_GT(camera.Up.y, 0) << c.what << ": the view is upside down";
}

INSTANTIATE_TEST_SUITE_P(
    CameraStates, TiltLimit,
    testing::Values(TiltCase{"level, a small pitch up", 0, 30, 30}, TiltCase{"level, a small pitch down", 0, -45, -45},
                    TiltCase{"level, far past the top", 0, 120, 89},
                    TiltCase{"level, far past the bottom", 0, -200, -89},
                    TiltCase{"near the top, a little more", 80, 20, 89},
                    TiltCase{"near the top, back down", 80, -100, -20},
                    TiltCase{"near the bottom, further down", -85, -30, -89}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Dragging the mouse upwards for a long time, as a user would to look at the
// sky, leaves the camera looking up at 89 degrees, the right way up.
TEST(TiltLimitTest, ALongDragEndsAtTheLimit) {
  platform::TGLCamera camera;
  for (int k = 0; k < 500; ++k) LimitedPitch(camera, 7);
  EXPECT_NEAR(Tilt(camera), 89, 1e-3);
  EXPECT_GT(camera.Up.y, 0);
  for (int k = 0; k < 500; ++k) LimitedPitch(camera, -7);
  EXPECT_NEAR(Tilt(camera), -89, 1e-3);
  EXPECT_GT(camera.Up.y, 0);
}

// Turning about the camera's own up vector while it looks up or down swings
// the view's tilt and rolls its pitch axis: whatever the mouse does, the
// limit holds and the view stays the right way up.
TEST(TiltLimitTest, HoldsThroughTurnsAndPitchesInAnyOrder) {
  platform::TGLCamera camera;
  for (int k = 0; k < 2000; ++k) {
    const float amount = static_cast<float>((k * 7919) % 181 - 90);
    if (k % 3 == 0)
      camera.Turn(amount);
    else
      LimitedPitch(camera, amount);
    ASSERT_LE(std::abs(Tilt(camera)), 89 + 1e-3) << "after step " << k;
    ASSERT_GT(camera.Up.y, 0) << "after step " << k;
  }
}

// A camera left beyond the limit by other means may only come back.
TEST(TiltLimitTest, BeyondTheLimitOnlyTowardsTheHorizon) {
  platform::TGLCamera camera;
  camera.Pitch(89.5f);
  EXPECT_EQ(app::BoundedPitch(camera, 3), 0);
  EXPECT_EQ(app::BoundedPitch(camera, -3), -3);
}

struct CeilingCase {
  float depthOfView, cubeScaleY, altitude;
};

class Ceiling : public testing::TestWithParam<CeilingCase> {};

// The camera's scene height over the ground is altitude x the Y scale; at
// the ceiling it equals the depth of view.
TEST_P(Ceiling, IsWhereTheDepthOfViewJustReachesTheGround) {
  const CeilingCase c = GetParam();
  EXPECT_FLOAT_EQ(app::CeilingAltitude(c.depthOfView, c.cubeScaleY), c.altitude);
}

INSTANTIATE_TEST_SUITE_P(ViewSettings, Ceiling,
                         testing::Values(CeilingCase{1200, 1, 1200},
                                         // defaults at depth 7: 128 x 1.4142 x 1.5 x 4
                                         CeilingCase{1086.1056f, 4, 271.5264f}, CeilingCase{90, 3, 30}));

}  // namespace
