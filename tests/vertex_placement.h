#pragma once
// The vertex stage's placement of a piece's grid point (terrain_shaders.cpp),
// repeated on the CPU in the same single-precision steps, so that tests can
// check what the pieces of a frame make of their shared edges.
#include "platform/gl/frame_plan.h"
#include "platform/gl/terrain_field.h"

namespace render_test {

struct PlacedVertex {
  float u = 0, v = 0, h = 0;  // morphed grid position and height, in the plan's model coordinates
};

// Local grid point (a, b) of piece p of plan, as the drawer draws it.
PlacedVertex PlaceVertex(const platform::gl::FramePlan& plan, const platform::gl::Piece& p, int a, int b,
                         const platform::gl::TerrainField& field);

}  // namespace render_test
