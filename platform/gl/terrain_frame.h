#pragma once
// Where the terrain renderer's grid stands in the scene.
//
// The renderer is the dummy cube's only child, with direction (0, 1, 0) and up
// (0, 0, 1). Its own x axis (up x direction) is therefore the scene's -X, its y
// axis (up) the scene's +Z and its z axis (direction) the scene's +Y. The map's
// first axis (columns, u) runs along the renderer's x, the second (rows, v)
// along its y, heights along its z, shrunk by 1/128. With the dummy cube's scale
// C and the renderer's own Scale S, grid point (u, v) of height h stands at
//
//   scene x = -C.x * S.x * u,   scene y = C.y * S.z / 128 * h,   scene z = C.z * S.y * v.
//
// So S.x scales the first map axis, S.y the second and S.z the heights, which
// agrees with InnerExtentX / InnerExtentY (S.x and S.y times MapSize) and with
// the fly-over limits (InnerExtentX x C.X along x, InnerExtentY x C.Z along z).
#include "platform/gl/scene_math.h"
#include "platform/vector_geometry.h"

namespace platform::gl {

struct TerrainFrame {
  // Scene units per grid step along u (negative: u runs along -X), per height
  // unit, and per grid step along v. The model coordinates are (u, h, v).
  Vec3 axis{-1, 1.0 / 128, 1};

  Vec3 SceneOf(double u, double v, double h) const { return {axis.x * u, axis.y * h, axis.z * v}; }
  // The grid position (u, v) under a scene position, and its height in height units.
  void GridOf(const Vec3& scene, double& u, double& v, double& h) const {
    u = axis.x != 0 ? scene.x / axis.x : 0;
    v = axis.z != 0 ? scene.z / axis.z : 0;
    h = axis.y != 0 ? scene.y / axis.y : 0;
  }
  // The larger of the two horizontal steps, in scene units.
  double HorizontalStep() const;
};

TerrainFrame MakeTerrainFrame(const TGLCoordinates& cubeScale, const TGLCoordinates& rendererScale);

}  // namespace platform::gl
