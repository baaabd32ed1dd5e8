#include "platform/gl/lod_levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::gl {
namespace {

constexpr double kPixelsPerPrecision = 0.75;
// Morphing starts at this fraction of a level's range at the earliest, and ends
// a little before the range so that rounding never leaves a boundary vertex
// short of the coarser grid.
constexpr double kMorphStartFraction = 0.7;
constexpr double kMorphEndFraction = 0.99;
// The crack-free condition leaves room for this much morphing at least.
constexpr double kLatestMorphStartFraction = 0.9;
// The selection draws more than the rings of the estimate: whole nodes reach
// past their level's range, and squares cut by the view's edges are drawn
// whole down to a few quads (measured: up to 23 % more at the defaults).
constexpr double kSelectionOverhead = 1.3;
// The most the budget coarsens the tolerance by; by then the crack-free
// condition alone spaces the ranges, a node or two apart.
constexpr double kMostCoarsening = 64;

// The ranges with the tolerance of every level but the nearest multiplied by
// coarsening.
void ComputeRanges(const LodInputs& in, double coarsening, std::vector<LodLevel>& out) {
  const int levels = std::max(in.levels, 1);
  out.resize(static_cast<std::size_t>(levels));
  const double quality = std::max(0.0, in.qualityDistance);
  const double ppr = std::max(in.pixelsPerRadian, 1e-9);
  double previousRange = 0;
  for (int level = 0; level < levels; ++level) {
    const double tolerance = PixelTolerance(in.clodPrecision) * (level > 0 ? coarsening : 1.0);
    const double nodeDiagonal = std::sqrt(2.0) * in.nodeGrid * std::ldexp(in.horizontalStep, level);
    // Where the next coarser step projects to the tolerance (twice it beyond
    // the quality distance).
    const double coarserStep = std::ldexp(in.horizontalStep, level + 1);
    double screenBound = coarserStep * ppr / tolerance;
    if (screenBound > quality) screenBound = std::max(quality, screenBound / 2);
    double range = screenBound;
    // A node of this level that borders finer nodes lies within the finer
    // level's range plus its own diagonal across: it must not morph there yet.
    double earliestStart = 0;
    if (level > 0) {
      earliestStart = previousRange + nodeDiagonal;
      range = std::max({range, 2 / coarsening * previousRange, earliestStart / kLatestMorphStartFraction});
    }
    const double morphStart = std::max(kMorphStartFraction * range, earliestStart);
    LodLevel& l = out[static_cast<std::size_t>(level)];
    l.range = range;
    l.morphStart = morphStart;
    l.morphEnd = kMorphEndFraction * range;
    l.farField = false;
    previousRange = range;
  }
  LodLevel& last = out.back();
  last.range = std::max(last.range, in.visibleRadius);
  last.morphStart = last.morphEnd = std::numeric_limits<double>::infinity();
}

void MarkFarLevels(const LodInputs& in, std::vector<LodLevel>& out) {
  if (!(in.farTexelsPerStep > 0)) return;
  // A grid step at distance d covers about horizontalStep x ppr / d pixels.
  const double from = in.horizontalStep * std::max(in.pixelsPerRadian, 1e-9) /
                      (in.farTexelsPerStep * kFarFieldMostPixelsPerTexel);
  for (std::size_t level = 1; level < out.size(); ++level)
    out[level].farField = static_cast<int>(level) >= in.tileLevels || out[level - 1].range >= from;
}

}  // namespace

double PixelTolerance(int clodPrecision) { return std::max(0.25, clodPrecision * kPixelsPerPrecision); }

std::vector<LodLevel> ComputeLodLevels(const LodInputs& in) {
  std::vector<LodLevel> out;
  ComputeLodLevels(in, out);
  return out;
}

void ComputeLodLevels(const LodInputs& in, std::vector<LodLevel>& out) {
  ComputeRanges(in, 1, out);
  if (in.triangleBudget > 0 && EstimateTriangles(in, out) > in.triangleBudget) {
    // The estimate falls as the coarsening grows: find the least that fits.
    double fits = kMostCoarsening, exceeds = 1;
    ComputeRanges(in, fits, out);
    if (EstimateTriangles(in, out) <= in.triangleBudget) {
      for (int i = 0; i < 30 && fits / exceeds > 1.001; ++i) {
        const double middle = std::sqrt(fits * exceeds);
        ComputeRanges(in, middle, out);
        (EstimateTriangles(in, out) <= in.triangleBudget ? fits : exceeds) = middle;
      }
      ComputeRanges(in, fits, out);
    }
  }
  MarkFarLevels(in, out);
}

double EstimateTriangles(const LodInputs& in, const std::vector<LodLevel>& levels) {
  const double halfAngle = std::clamp(in.halfAngleX, 0.0, std::acos(-1.0));
  double total = 0, inner = 0;
  for (std::size_t level = 0; level < levels.size(); ++level) {
    const double outer =
        level + 1 == levels.size() ? in.visibleRadius : std::min(levels[level].range, in.visibleRadius);
    if (outer <= inner) continue;
    const double step = std::ldexp(in.horizontalStep, static_cast<int>(level));
    // Two triangles per quad of the ring's share of the view's wedge.
    total += 2 * halfAngle * (outer * outer - inner * inner) / (step * step);
    inner = outer;
  }
  return kSelectionOverhead * total;
}

}  // namespace platform::gl
