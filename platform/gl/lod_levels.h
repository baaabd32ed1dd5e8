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
// is also at least twice the previous one and far enough beyond it that the
// ground never cracks: wherever a node meets a coarser neighbour, it has fully
// morphed, and the neighbour has not started to.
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
};

struct LodLevel {
  double range = 0;       // the level is drawn up to this distance
  double morphStart = 0;  // its vertices start gliding onto the next level's grid here
  double morphEnd = 0;    // and lie on it from here on
};

// Pixel tolerance for a CLODPrecision (never below half a pixel).
double PixelTolerance(int clodPrecision);

// One entry per level; the last level reaches at least visibleRadius and never
// morphs (its morph distances are infinite).
std::vector<LodLevel> ComputeLodLevels(const LodInputs& in);
// The same into out, whose storage is reused from frame to frame.
void ComputeLodLevels(const LodInputs& in, std::vector<LodLevel>& out);

}  // namespace platform::gl
