#pragma once
// The frame plan's node selection (CDLOD): the pieces of ground one frame draws.
//
// The ground is covered by a quadtree of nodes in world space: a node of level L
// is NodeGrid x NodeGrid quads with a grid step of 2^L, and its four children
// are the level L - 1 nodes of its quarters. A node is refined while the eye is
// within the next finer level's range of it; quarters whose child lies beyond
// that range are drawn at the node's level. Nodes outside the view frustum are
// skipped. On levels drawn with the tiles' own looks every drawn area is cut
// at tile borders into pieces, so that each piece lies inside one tile and is
// drawn with that tile's texture; on levels drawn from the far field a drawn
// area is one piece (cut only at the edges of a bounded ground).
//
// The levels drawn are those of the level list (at most the field's levels).
//
// Node positions are whole grid steps in world space. On an endless ground the
// tile of a piece is taken modulo the period, so repeats cost nothing extra.
#include <array>
#include <vector>

#include "platform/gl/lod_levels.h"
#include "platform/gl/scene_math.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"

namespace platform::gl {

// A square of quads drawn with one draw call.
struct Piece {
  int level = 0;                 // grid step 2^level
  long long nodeU = 0, nodeV = 0;  // corner of its node, grid steps
  int offsetA = 0, offsetB = 0;  // its corner inside the node, in steps of 2^level
  int quads = 0;                 // quads per side
  bool farField = false;         // drawn from the far field, not its tile's look
  int tileI = 0, tileJ = 0;      // its tile in the field (not for far field pieces)
  long long tileU = 0, tileV = 0;  // corner of that tile in world space, grid steps
  double distance = 0;           // eye to the node's box, across (lod_levels.h), scene units
};

struct SelectionInput {
  const TerrainField* field = nullptr;
  TerrainFrame frame;
  Vec3 eye;                            // scene
  double eyeGap = 0;                   // the eye's height over the ground's heights (lod_levels.h)
  std::array<Plane, 6> frustum{};      // scene space
  const std::vector<LodLevel>* lod = nullptr;
  double visibleRadius = 0;            // scene units
};

struct SelectionStats {
  int nodesVisited = 0;
};

// Fills pieces (cleared first; its capacity is kept between frames) with what
// the frame draws. Pieces of tiles that failed to load are left out.
SelectionStats SelectPieces(const SelectionInput& in, std::vector<Piece>& pieces);

// The grid position (u, v) of local grid point (a, b) of a piece, before morphing.
inline void PieceGridPoint(const Piece& p, int a, int b, long long& u, long long& v) {
  u = p.nodeU + (static_cast<long long>(p.offsetA) + a) * (1LL << p.level);
  v = p.nodeV + (static_cast<long long>(p.offsetB) + b) * (1LL << p.level);
}

}  // namespace platform::gl
