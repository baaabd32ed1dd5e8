#pragma once
// The vertex stage's placement of a piece's grid point (terrain_shaders.cpp),
// repeated on the CPU in the same single-precision steps, so that tests can
// check what the pieces of a frame make of their shared edges.
#include "platform/gl/lod_levels.h"
#include "platform/gl/node_selection.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"

namespace platform::gl {

struct PlacedVertex {
  float u = 0, v = 0, h = 0;  // morphed grid position and height, in the frame shifted by (shiftU, shiftV)
};

// Local grid point (a, b) of piece p, drawn with its level's morph distances,
// seen from eye (scene), in model coordinates shifted by a whole number of
// periods (shiftU, shiftV) as the drawer shifts them.
PlacedVertex PlaceVertex(const Piece& p, int a, int b, const LodLevel& level, const TerrainField& field,
                         const TerrainFrame& frame, const Vec3& eye, long long shiftU, long long shiftV);

}  // namespace platform::gl
