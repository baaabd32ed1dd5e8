#pragma once
// The distances at which the terrain's level of detail changes.
//
// Level L draws the ground with a grid step of 2^L grid points. Level L is used
// up to the distance Range(L) from the eye, where level L + 1 takes over; in the
// last stretch before it, from MorphStart to MorphEnd, its odd vertices glide
// onto the coarser grid, so a change of level never pops.
//
// Distances are measured across the ground: the horizontal distance from the
// eye combined with the eye's height above (or depth below) the whole ground's
// range of heights, one number per frame (the eye gap). This never exceeds the
// true distance, so the ground is never coarser than the screen bound asks
// for, and across a node it changes by no more than the node's horizontal
// diagonal however steep the ground is: one cliff somewhere on a large map
// cannot push every level's range out.
//
// The ranges follow a screen-space error bound: the next coarser grid step is
// taken only where it projects to at most the pixel tolerance, which is
// 0.75 x CLODPrecision pixels within QualityDistance and twice that beyond it
// (15 and 30 pixels at the renderer's default of 20, which the window keeps; a
// cell that wide lies nearly flat in a level view, and this keeps the default
// view near 20 000 triangles), so the ground is finer nearer than
// QualityDistance and coarser beyond. (A bound
// on the measured height error was tried: a few cliffs per map, from the sea
// floor's levelling and erosion, make its maximum useless.) Each range
// is also at least twice the previous one (divided by the budget's
// coarsening, below) and far enough beyond it that the ground never cracks:
// wherever a node meets a coarser neighbour, it has fully morphed, and the
// neighbour has not started to.
//
// The triangle budget. Each level draws about as many triangles as the next
// in a level view, so a larger map, whose view reaches over more levels, would
// cost more each frame. When the estimate for a level view (flat ground to the
// visible radius, everything within the view's angle across) exceeds the
// budget, the tolerance of every level but the nearest is multiplied by the
// least factor that brings the estimate into it: close up the ground keeps
// its detail, farther away it is evenly coarser. The estimate depends on the
// view and the ground's layout, not on where the eye is, so the ranges stay
// put while the camera moves. At the default map and view it is within the
// budget, and the levels are those the ground always had.
//
// The far field. Coarser levels draw from one picture of the whole ground
// (far_field.h) instead of the tiles' textures: every level coarser than a
// tile, and those that begin where one of its texels covers at most
// kFarFieldMostPixelsPerTexel pixels.
#include <limits>
#include <vector>

namespace platform::gl {

struct LodInputs {
  double pixelsPerRadian = 1;    // of the view (ViewSetup)
  double horizontalStep = 1;     // scene units per grid step
  int nodeGrid = 16;             // quads per node side
  int levels = 1;
  double qualityDistance = 100;  // scene units
  int clodPrecision = 20;
  double visibleRadius = 1000;   // the last level reaches at least this far
  double halfAngleX = 0.35;      // half the view's angle across (ViewSetup), for the estimate
  double triangleBudget = 0;     // triangles a level view may draw, estimated; 0: no limit
  // Levels from this one on have a step larger than a tile and can only be
  // drawn from the far field (TerrainField::TileLevels).
  int tileLevels = std::numeric_limits<int>::max();
  double farTexelsPerStep = 0;   // of the far field; 0: there is none (levels <= tileLevels then)
};

struct LodLevel {
  double range = 0;       // the level is drawn up to this distance
  double morphStart = 0;  // its vertices start gliding onto the next level's grid here
  double morphEnd = 0;    // and lie on it from here on
  bool farField = false;  // drawn from the far field instead of the tiles' textures
};

// Where a far field texel may cover this many pixels, it stands in for the
// tiles' textures.
inline constexpr double kFarFieldMostPixelsPerTexel = 2;

// Pixel tolerance for a CLODPrecision (never below half a pixel).
double PixelTolerance(int clodPrecision);

// One entry per level; the last level reaches at least visibleRadius and never
// morphs (its morph distances are infinite). The estimate keeps within the
// triangle budget unless even the largest growth cannot bring it there.
std::vector<LodLevel> ComputeLodLevels(const LodInputs& in);
// The same into out, whose storage is reused from frame to frame.
void ComputeLodLevels(const LodInputs& in, std::vector<LodLevel>& out);

// Triangles that levels draw in a level view over flat ground reaching to the
// visible radius, everything within the view's angle across drawn.
double EstimateTriangles(const LodInputs& in, const std::vector<LodLevel>& levels);

}  // namespace platform::gl
