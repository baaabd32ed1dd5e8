#include "app/core/camera_limits.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kRadiansPerDegree = kPi / 180.0L;

}  // namespace

float CeilingAltitude(float depthOfView, float cubeScaleY) {
  return static_cast<float>(static_cast<long double>(depthOfView) / cubeScaleY);
}

float BoundedPitch(const platform::TGLCamera& camera, float degrees) {
  // A pitch by a turns the viewing direction d towards the up vector u, about
  // the camera's right axis: d(a) = d cos a + u sin a, u(a) = u cos a - d sin a.
  // With r and phi from (d.y, u.y) = r (sin phi, cos phi), the heights above
  // the horizon become d(a).y = r sin(a + phi) and u(a).y = r cos(a + phi).
  // Keeping the up vector at least 90 - 89 degrees above the horizon,
  // |a + phi| <= acos(cos 89 degrees / r), keeps the view the right way up and
  // the viewing direction within 89 degrees of the horizon; for a camera that
  // is not rolled (r = 1) that is exactly a tilt of 89 degrees. Turning about a
  // tilted up vector rolls the camera (r < 1), and then the limit comes sooner.
  const long double dy = camera.Direction.y, uy = camera.Up.y;
  const long double lowestUp = std::cos(static_cast<long double>(kMaxTiltDegrees) * kRadiansPerDegree);
  const long double r = std::sqrt(dy * dy + uy * uy);
  if (r <= lowestUp) return 0.0f;  // rolled on its side: no pitch about this axis lifts the up vector enough
  const long double reach = std::acos(lowestUp / r);
  const long double phi = std::atan2(dy, uy);
  const long double a = static_cast<long double>(degrees) * kRadiansPerDegree;
  // A camera beyond the limit may only pitch back towards it.
  const long double highest = std::max(reach - phi, 0.0L), lowest = std::min(-reach - phi, 0.0L);
  return static_cast<float>(std::clamp(a, lowest, highest) / kRadiansPerDegree);
}

}  // namespace app
