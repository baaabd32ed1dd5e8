#pragma once
// Ground following: the terrain renderer's ground height under a scene
// position, read from the tile data on the CPU (not from the drawn, morphed
// mesh). The position is taken into the renderer's frame (through the dummy
// cube's scale and the renderer's own Scale), the height there is interpolated
// over the triangle of its grid cell and multiplied by Scale.z / 128: scene
// units along the renderer's height axis, before the dummy cube's Y scale.
#include "platform/camera.h"
#include "platform/gl/terrain_field.h"

namespace platform::gl {

// Brings field up to date with renderer first. 0 with no renderer or no source.
float InterpolatedGroundHeight(TerrainField& field, TGLTerrainRenderer* renderer, const TGLCoordinates& cubeScale,
                               const TVector3f& scenePosition);

}  // namespace platform::gl
