#pragma once
// Pieces shared by the two ways of filling a fractal map: point by point in
// draw order (fractal_fill.cpp) and column by column for a map in which
// every point is still undefined (fractal_fill_columns.cpp). Both must give the
// same bytes; only the engine's fractal code includes this.
#include <cstdint>

#include "landscape/maps.h"

namespace landscape {

// The extremes of the means met so far.
struct MeanBounds {
  float minHeight = 1e38f;
  float maxHeight = -1e38f;

  void Track(float m) {
    if (minHeight > m) minHeight = m;
    if (maxHeight < m) maxHeight = m;
  }
  // Track for each of `count` means, in whatever order is fastest; the result
  // equals tracking them one by one as long as no mean is a negative zero.
  void TrackAll(const float* means, int count);
};

// The mean of the axial neighbours at distance d of row y in `column`: those
// above and below in the column, then those in `left` and `right` (null beyond
// the map's edge), counting only neighbours within rows 0 ... n.
inline float AxialMeanAt(const float* column, const float* left, const float* right, int y, int d, int n) {
  float sum = 0;
  int count = 0;
  if (y - d >= 0) { sum = sum + column[y - d]; ++count; }
  if (y + d <= n) { sum = sum + column[y + d]; ++count; }
  if (left) { sum = sum + left[y]; ++count; }
  if (right) { sum = sum + right[y]; ++count; }
  // One division of a single by a small whole number: rounding the extended
  // quotient to single gives the correctly rounded single quotient, which the
  // single division gives directly (and dividing by 4 is an exact scaling).
  return count == 4 ? sum * 0.25f : sum / static_cast<float>(count);
}

// Whether FillColumnWise gives exactly what the point-by-point fill gives for
// this map: every point undefined, a side of 2^k + 1, and no level whose amp
// could round a displaced height to a negative zero (amps between 0 and 2^-55,
// which no landscape built from the panel reaches).
bool ColumnWiseFillApplies(const tMapOfSingle& map, int depth, float amp, float roughness);

// The levels 1 ... depth of the fill of a map whose corners are set and every
// other point undefined, drawing from the shared generator and leaving it where
// the point-by-point fill would; amp is the corners' amplitude.
void FillColumnWise(tMapOfSingle& map, int depth, float amp, float roughness, bool cyclic, MeanBounds& bounds);

}  // namespace landscape
