#include "app/core/view_settings.h"

namespace app {

namespace {

// The map's diagonal per side length, to the four decimals the view uses.
constexpr long double kDiagonal = 1.4142L;
// Fog ends a fifth beyond the depth of view.
constexpr long double kFogEndPerDepth = 1.2L;
// The flying altitude after a build, in height units before the renderer's Y scale.
constexpr long double kAltitudeAfterBuild = 10.0L;

}  // namespace

ViewSettings ViewSettingsFor(const ViewControls& controls, std::int32_t mapSize, float cubeScaleX) {
  const long double n = mapSize;
  ViewSettings v;
  v.DepthOfView = static_cast<float>(n * kDiagonal * controls.DepthOfView / 10.0L * cubeScaleX);
  v.FocalLength = static_cast<float>(controls.FocalLength);
  v.Fog = controls.Fog;
  v.FogStart = static_cast<float>(controls.FogStart * static_cast<long double>(v.DepthOfView) / 10.0L);
  v.FogEnd = static_cast<float>(kFogEndPerDepth * v.DepthOfView);
  v.QualityDistance = static_cast<float>(v.DepthOfView / 2.0L);
  return v;
}

CameraPlacement CameraAfterBuild(const landscape::tGLCustomRandomHDS& landscape) {
  const platform::TGLCoordinates& s = landscape.RendererScale();
  const long double n = landscape.MapSize;
  CameraPlacement c;
  c.Altitude = static_cast<float>(kAltitudeAfterBuild * s.y);
  c.Position.x = static_cast<float>(-(s.x * n) / 2.0L);
  c.Position.y = c.Altitude;
  c.Position.z = static_cast<float>((s.z * n) / 2.0L);
  return c;
}

platform::TVector3f SameMapPoint(const platform::TVector3f& p, int oldMapSize, int newMapSize) {
  const long double ratio = static_cast<long double>(newMapSize) / oldMapSize;
  return {static_cast<float>(p.x * ratio), p.y, static_cast<float>(p.z * ratio)};
}

float CameraHeightOverGround(float ground, float altitude, float cubeScaleY) {
  return static_cast<float>((static_cast<long double>(ground) + altitude) * cubeScaleY);
}

}  // namespace app
