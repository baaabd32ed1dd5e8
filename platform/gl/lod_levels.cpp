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

}  // namespace

double PixelTolerance(int clodPrecision) { return std::max(0.25, clodPrecision * kPixelsPerPrecision); }

std::vector<LodLevel> ComputeLodLevels(const LodInputs& in) {
  std::vector<LodLevel> out;
  ComputeLodLevels(in, out);
  return out;
}

void ComputeLodLevels(const LodInputs& in, std::vector<LodLevel>& out) {
  const int levels = std::max(in.levels, 1);
  out.resize(static_cast<std::size_t>(levels));
  const double tolerance = PixelTolerance(in.clodPrecision);
  const double quality = std::max(0.0, in.qualityDistance);
  const double ppr = std::max(in.pixelsPerRadian, 1e-9);
  double previousRange = 0;
  for (int level = 0; level < levels; ++level) {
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
      range = std::max({range, 2 * previousRange, earliestStart / kLatestMorphStartFraction});
    }
    const double morphStart = std::max(kMorphStartFraction * range, earliestStart);
    LodLevel& l = out[static_cast<std::size_t>(level)];
    l.range = range;
    l.morphStart = morphStart;
    l.morphEnd = kMorphEndFraction * range;
    previousRange = range;
  }
  LodLevel& last = out.back();
  last.range = std::max(last.range, in.visibleRadius);
  last.morphStart = last.morphEnd = std::numeric_limits<double>::infinity();
}

}  // namespace platform::gl
