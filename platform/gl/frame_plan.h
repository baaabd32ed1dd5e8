#pragma once
// What the terrain drawer draws in one frame, decided on the CPU (the CDLOD
// frame plan): the level distances for this view, the pieces the quadtree
// selection chooses, the period shift of an endless ground and the grouping of
// the pieces by tile. Plain data, free of OpenGL, so that it can be checked
// without a context; the drawer only turns it into draw calls.
//
// Model coordinates. The drawer places vertices in model coordinates
// (u - shiftU, h, v - shiftV), where the shift is a whole number of periods of
// an endless ground (0 on a bounded one) at or before every drawn node corner.
// However far the eye has flown over an endless ground, the coordinates the
// vertex stage sees stay small whole numbers of grid steps (exact in single
// precision), and its wrapped height lookup never sees a negative index.
//
// Drawing order. Pieces come grouped by the tile they lie in, so that each
// tile's material is bound once a frame, and the far field's pieces in one
// group of their own; the group with the nearest piece comes first, and inside
// a group the nearer pieces come first, which lets the depth test reject most
// hidden fragments early.
#include <vector>

#include "platform/gl/far_field.h"
#include "platform/gl/lod_levels.h"
#include "platform/gl/node_selection.h"
#include "platform/gl/scene_math.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"
#include "platform/gl/view_setup.h"

namespace platform::gl {

// The renderer's detail settings a frame is planned with.
struct DetailSettings {
  double qualityDistance = 100;  // scene units; TGLTerrainRenderer::QualityDistance
  int clodPrecision = 20;        // TGLTerrainRenderer::CLODPrecision
  bool lod = true;               // false: every node at full detail (for comparisons)
  // Triangles a level view may draw (lod_levels.h); 0: no budget.
  double triangleBudget = 25000;
  // The far field's longest side in texels at most; 0: no far field.
  int farFieldMostSide = kFarFieldMostSide;
  // Pieces that nearer ground hides wholly are left out (hidden_pieces.h).
  bool leaveOutHidden = true;
};

// Consecutive pieces of the plan drawn with one look: one tile's (its material
// and texture mapping), or the far field.
struct PieceGroup {
  enum class Look { kTile, kFarField };
  Look look = Look::kTile;
  int tileI = 0, tileJ = 0;  // the tile in the field, for Look::kTile
  int first = 0, count = 0;  // pieces[first .. first + count - 1]
};

struct FramePlan {
  FarFieldLayout farField;         // of the far field the plan draws with; empty: none
  LodInputs lodInputs;             // what the level distances were computed from
  std::vector<LodLevel> levels;    // one per level drawn (the field's, or its tile levels without a far field)
  std::vector<Piece> pieces;       // in drawing order
  std::vector<PieceGroup> groups;  // cover pieces in order; one per tile drawn, one for the far field
  // Distance from the eye to the nearest piece drawn with each tile's look
  // (index j x TilesU + i), scene units; infinite for tiles not drawn so.
  std::vector<double> tileNearest;
  TerrainFrame frame;                // where the grid stands in the scene
  long long shiftU = 0, shiftV = 0;  // model origin in grid steps (see above)
  Mat4 modelToClip;                  // model coordinates to clip space
  Vec3 eye;                          // the eye in the model's scene frame
  double eyeGap = 0;                 // the eye's height over the ground's heights (lod_levels.h)
  int nodesVisited = 0;              // quadtree nodes the selection looked at
  int piecesHidden = 0;              // pieces left out as hidden behind nearer ground

  // Empties the plan; its storage is kept for the next frame.
  void Clear();
};

// Triangles of one piece: two per quad.
inline int PieceTriangles(const Piece& p) { return 2 * p.quads * p.quads; }

// Plans one frame of field seen through view into plan (whose storage is
// reused). An empty field, or a view that sees none of it, gives a plan
// without pieces. Tiles that failed to load are left out.
void PlanFrame(const TerrainField& field, const ViewSetup& view, const TerrainFrame& frame,
               const DetailSettings& detail, FramePlan& plan);

}  // namespace platform::gl
