/*
 * Converts between view pixels, map-picture fractions and scene positions for the overview map.
 * MarkerOf and ScenePositionAt pass in opposite directions through a terrain frame built from
 * MapFrame; on a cyclic map the first wraps into one period, the second restores the camera's.
 */
#include "app/core/overview_map.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/terrain_frame.h"
#include "platform/gl/view_setup.h"

namespace app {
namespace {

platform::gl::TerrainFrame TerrainFrameOf(const MapFrame& frame) {
  return platform::gl::MakeTerrainFrame(frame.CubeScale, frame.RendererScale);
}

}  // namespace

void MapSquare::FractionAt(int x, int y, double& u, double& v) const {
  const int column = std::clamp(x - Left, 0, Side - 1), row = std::clamp(y - Top, 0, Side - 1);
  u = (column + 0.5) / Side;
  v = (row + 0.5) / Side;
}

// Example: a 1000 x 600 view gives room 584 and side max(200, 120) = 200, so the square starts at
// left 792, top 8.
MapSquare MapSquareIn(int viewWidth, int viewHeight) {
  const int room = std::max(std::min(viewWidth, viewHeight) - 2 * kMapMargin, 0);
  const int side = std::min(std::max(viewHeight / 3, kMinMapSide), room);
  return {viewWidth - kMapMargin - side, kMapMargin, side};
}

MapMarker MarkerOf(const platform::TGLCamera& camera, const MapFrame& frame) {
  const platform::gl::TerrainFrame terrain = TerrainFrameOf(frame);
  double u = 0, v = 0, h = 0;
  terrain.GridOf({camera.Position.x, camera.Position.y, camera.Position.z}, u, v, h);
  const double n = frame.MapSize;
  MapMarker m;
  m.U = u / n;
  m.V = v / n;
  if (frame.Cyclic) {
    m.U -= std::floor(m.U);
    m.V -= std::floor(m.V);
  }
  // The horizontal part of the viewing direction in grid steps; looking
  // straight down, the top of the picture on the screen shows where it faces.
  platform::TVector3f d = camera.Direction;
  // Looking straight down, the horizontal part vanishes and atan2 would give no usable angle, so
  // the up vector stands in.
  if (std::hypot(d.x, d.z) < 1e-6) d = camera.Up;
  // Dividing by the axis scales measures the angle in grid steps, as the picture shows it.
  m.Heading = std::atan2(d.z / terrain.axis.z, d.x / terrain.axis.x);
  return m;
}

platform::TVector3f ScenePositionAt(double u, double v, const platform::TGLCamera& camera, const MapFrame& frame) {
  const platform::gl::TerrainFrame terrain = TerrainFrameOf(frame);
  const double n = frame.MapSize;
  double gridU = u * n, gridV = v * n;
  if (frame.Cyclic) {
    double nowU = 0, nowV = 0, h = 0;
    terrain.GridOf({camera.Position.x, camera.Position.y, camera.Position.z}, nowU, nowV, h);
    // Adds the start of the camera's period: with n = 128 and the camera at grid 300, u = 0.5
    // lands at 320.
    gridU += std::floor(nowU / n) * n;
    gridV += std::floor(nowV / n) * n;
  }
  const platform::gl::Vec3 scene = terrain.SceneOf(gridU, gridV, 0);
  return {static_cast<float>(scene.x), camera.Position.y, static_cast<float>(scene.z)};
}

double HorizontalFieldOfView(const platform::TGLCamera& camera, int viewWidth, int viewHeight) {
  return 2 * platform::gl::MakeViewSetup(camera, viewWidth, viewHeight).halfAngleX;
}

}  // namespace app
