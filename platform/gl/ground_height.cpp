/*
 * Reads the ground height under a scene position from the field's grid data, brought up to date
 * with the renderer first, and scales it to scene units.
 */
#include "platform/gl/ground_height.h"

#include "platform/gl/terrain_frame.h"

namespace platform::gl {

float InterpolatedGroundHeight(TerrainField& field, TGLTerrainRenderer* renderer, const TGLCoordinates& cubeScale,
                               const TVector3f& scenePosition) {
  if (!renderer || !renderer->HeightDataSource()) return 0.0f;
  field.Update(*renderer);
  if (field.Empty()) return 0.0f;
  // Rebuilt on each call from the cube's scale and the renderer's Scale, so u and v follow any
  // change in either.
  const TerrainFrame frame = MakeTerrainFrame(cubeScale, renderer->Scale);
  double u, v, h;
  frame.GridOf({scenePosition.x, scenePosition.y, scenePosition.z}, u, v, h);
  const long double height = field.GroundHeight(u, v);
  return static_cast<float>(height * renderer->Scale.z / 128.0L);
}

}  // namespace platform::gl
