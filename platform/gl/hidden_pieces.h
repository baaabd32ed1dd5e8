#pragma once
// Leaves out of a frame plan the pieces that nearer ground hides wholly: from a
// valley or behind a hillside most of the ground selected lies out of sight, and
// a software rasteriser pays for every fragment the depth test rejects.
//
// The test is conservative: it leaves a piece out only where the depth test
// would reject every one of its fragments. It rests on the ground being one
// unbroken height field (the levels never crack, and every tile is loaded) and
// the eye standing above it: a line of sight that passes below the ground
// somewhere between the eye and a point must have crossed the drawn ground
// in front of that point. Around the eye, lines of sight are gathered by their
// direction across the ground (azimuth, so the camera's pitch and roll do not
// matter); for each direction the horizon keeps the steepest slope below which
// the ground already passed (front to back) blocks every line of sight. A piece
// whose steepest line of sight lies below the horizon in every direction it
// spans is hidden. Heights are bounded by the grid heights under each piece,
// which bound the drawn heights whatever the morph.
#include <vector>

#include "platform/gl/lod_levels.h"
#include "platform/gl/node_selection.h"
#include "platform/gl/scene_math.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"

namespace platform::gl {

struct HiddenPiecesInput {
  const TerrainField* field = nullptr;
  TerrainFrame frame;
  Vec3 eye;                                   // scene
  double eyeGap = 0;                          // the eye's height over the ground's heights (lod_levels.h)
  double nearCornerDistance = 0;              // eye to the near plane's corners, scene units
  const std::vector<LodLevel>* lod = nullptr;  // the levels the pieces were selected with
};

// Lowest and highest grid height under piece p of field: bounds of every height
// the piece is drawn with. False when the field has none for it.
bool PieceHeights(const TerrainField& field, const Piece& p, float& lo, float& hi);

// Removes from pieces (keeping the order of the rest) those hidden behind
// nearer ground; returns how many. Leaves every piece when the test's
// conditions do not hold (a tile not loaded, the eye below the ground around
// it or beyond the edge of a bounded ground).
int LeaveOutHiddenPieces(const HiddenPiecesInput& in, std::vector<Piece>& pieces);

}  // namespace platform::gl
