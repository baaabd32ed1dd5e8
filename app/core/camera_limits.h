#pragma once
// How far the flying camera may go: no higher than its depth of view reaches
// the ground below it, and no further up or down than 89 degrees, so that the
// view never turns over.
#include "platform/camera.h"

namespace app {

// The steepest the camera may look up or down, in degrees from the horizon.
inline constexpr float kMaxTiltDegrees = 89.0f;

// The highest flying altitude (height units over the ground) from which a
// camera with this depth of view (scene units) still reaches the ground
// straight below it, in a scene of Y scale cubeScaleY: the altitude whose
// scene height is the depth of view. Formed at extended precision. Expects
// cubeScaleY > 0.
float CeilingAltitude(float depthOfView, float cubeScaleY);

// The part of a pitch by degrees (positive tilts the view upwards) that keeps
// the camera's viewing direction within kMaxTiltDegrees of the horizon and its
// up vector above the horizon by 90 - kMaxTiltDegrees: all of it, or as much
// as reaches the limit (for a camera that is not rolled, a tilt of exactly
// kMaxTiltDegrees). A camera already beyond the limit may only pitch back
// towards it. The camera is not changed.
float BoundedPitch(const platform::TGLCamera& camera, float degrees);

}  // namespace app
