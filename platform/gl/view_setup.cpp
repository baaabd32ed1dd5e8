#include "platform/gl/view_setup.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {
namespace {

constexpr double kHalfFilmWidthMm = 18.0;  // of the 36 x 24 mm frame
// The near plane follows the far one so that the depth buffer keeps about the
// same relative precision at every depth of view.
constexpr double kNearPerFar = 1.0 / 10000.0;
constexpr double kSmallestNear = 0.001;

}  // namespace

double HalfAngleOfWiderSide(float focalLength) {
  return std::atan(kHalfFilmWidthMm / std::max(1.0, static_cast<double>(focalLength)));
}

ViewSetup MakeViewSetup(const TGLCamera& camera, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  ViewSetup v;
  v.eye = {camera.Position.x, camera.Position.y, camera.Position.z};
  const double halfWide = HalfAngleOfWiderSide(camera.FocalLength);
  const double tanWide = std::tan(halfWide);
  const double aspect = static_cast<double>(width) / height;
  const double tanX = aspect >= 1 ? tanWide : tanWide * aspect;
  const double tanY = aspect >= 1 ? tanWide / aspect : tanWide;
  v.halfAngleX = std::atan(tanX);
  v.halfAngleY = std::atan(tanY);
  v.farPlane = std::max(static_cast<double>(camera.DepthOfView), 2 * kSmallestNear);
  v.nearPlane = std::max(v.farPlane * kNearPerFar, kSmallestNear);
  v.pixelsPerRadian = 0.5 * width / tanX;
  v.visibleRadius = v.farPlane * std::sqrt(1 + tanX * tanX + tanY * tanY);
  const Vec3 dir{camera.Direction.x, camera.Direction.y, camera.Direction.z};
  const Vec3 up{camera.Up.x, camera.Up.y, camera.Up.z};
  v.view = LookAlong(v.eye, dir, up);
  v.projection = Perspective(v.halfAngleX, v.halfAngleY, v.nearPlane, v.farPlane);
  return v;
}

}  // namespace platform::gl
