// Rain erosion: one drop per map point, running down the steepest descent.
//
// Each drop runs over the heights the drops before it left, so the walk is
// strictly sequential. To keep it fast without changing a single bit of the
// result, the relative altitude of every point is kept in a side map that is
// refreshed whenever a height changes: a relative altitude depends only on the
// height of its point, so the side map always holds exactly what
// RelativeAltitude would return, and a step reads eight floats instead of
// forming eight extended-precision quotients.
#include <cmath>
#include <cstddef>
#include <vector>

#include "landscape/neighbour_table.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {
namespace {

// The same expression as tGLCustomRandomHDS::RelativeAltitude, for a height
// already read from the map.
inline float RelativeAltitudeOf(float h, float minHeight, float heightRange) {
  const long double height = h;
  return static_cast<float>((height - minHeight) / heightRange * 1000.0L);
}

// Everything a drop needs, read once per run.
struct RainWalk {
  float* heights;          // HeightMap cells, column by column
  float* altitudes;        // relative altitude of every cell, same layout
  int mapSize;             // the walk works modulo mapSize
  int side;                // mapSize + 1 points per column
  float minHeight;
  float heightRange;
  float seaElevation;      // walk test, in height units
  float seaLevel;          // sea test, compared as it stands with 0-1000 altitudes
  long double erosion;     // 0.001 x ErosionRate x HeightRange
  long double deposition;  // 0.001 x DepositionRate x HeightRange, times the steps run

  void SetHeight(std::ptrdiff_t cell, float h) {
    heights[cell] = h;
    altitudes[cell] = RelativeAltitudeOf(h, minHeight, heightRange);
  }

  // One drop from [x][y], whose relative altitude is e.
  void RunDrop(int x, int y, float e);
};

// Neighbour offsets of NeighbourTable rows 0-7 as indices 0..2 into the wrapped
// (previous, same, next) column and row of the drop's position.
struct Offsets {
  int column[8];
  int row[8];
};
constexpr Offsets MakeOffsets() {
  Offsets o{};
  for (int k = 0; k < 8; ++k) {
    o.column[k] = NeighbourTable[k].di + 1;
    o.row[k] = NeighbourTable[k].dj + 1;
  }
  return o;
}
constexpr Offsets kOffsets = MakeOffsets();

void RainWalk::RunDrop(int x, int y, float e) {
  double s = 0;  // steps run so far
  int g = -1;    // the way back, not to be taken
  for (;;) {
    float* const here = heights + static_cast<std::ptrdiff_t>(x) * side + y;
    if (!(*here > seaElevation)) return;

    // (mapSize + x + d) mod mapSize for d = -1, 0, 1; x never exceeds mapSize.
    const int x0 = x == mapSize ? 0 : x;
    const int y0 = y == mapSize ? 0 : y;
    const int columns[3] = {x0 == 0 ? mapSize - 1 : x0 - 1, x0, x0 + 1 == mapSize ? 0 : x0 + 1};
    const int rows[3] = {y0 == 0 ? mapSize - 1 : y0 - 1, y0, y0 + 1 == mapSize ? 0 : y0 + 1};
    const std::ptrdiff_t bases[3] = {static_cast<std::ptrdiff_t>(columns[0]) * side,
                                     static_cast<std::ptrdiff_t>(columns[1]) * side,
                                     static_cast<std::ptrdiff_t>(columns[2]) * side};

    float best = 2147483648.0f;  // 2^31
    int chosen = -1;
    float hn = 0;
    for (int k = 0; k < 8; ++k) {
      if (k == g) continue;
      const float a = altitudes[bases[kOffsets.column[k]] + rows[kOffsets.row[k]]];
      const float slope =
          static_cast<float>((static_cast<long double>(a) - e) * static_cast<long double>(NeighbourTable[k].weight));
      if (slope < best) {  // strictly: on a tie the earlier row stays
        best = slope;
        chosen = k;
        hn = a;
      }
    }
    // No slope below 2^31 (only with non-finite or enormous altitudes): no neighbour to go to.
    if (chosen < 0) return;

    if (seaLevel >= hn) return;

    if (hn >= e) {
      // A hollow: fill it with part of the sediment carried, and stop.
      const long double rise = static_cast<long double>(hn) - e;
      const long double load = deposition * s;
      SetHeight(here - heights, static_cast<float>(*here + (rise < load ? rise : load)));
      return;
    }

    SetHeight(here - heights, static_cast<float>(*here - erosion));
    x = columns[kOffsets.column[chosen]];
    y = rows[kOffsets.row[chosen]];
    e = hn;
    g = (chosen + 4) % 8;
    s = s + 1;
  }
}

}  // namespace

void tGLCustomRandomHDS::ErodeByRain() {
  TaskName = "Rain erosion simulation";
  TaskProgress = 0;
  // Relative altitudes divide by HeightRange; without a range there is nothing to measure slopes by.
  if (HeightRange == 0 || std::isnan(HeightRange) || MapSize < 1) return;

  const int n = MapSize;
  const int side = n + 1;
  std::vector<float> altitudes(static_cast<std::size_t>(side) * side);
  float* const heights = HeightMap.Data();
  for (std::size_t c = 0; c < altitudes.size(); ++c)
    altitudes[c] = RelativeAltitudeOf(heights[c], MinHeight, HeightRange);

  RainWalk walk{heights,
                      altitudes.data(),
                      n,
                      side,
                      MinHeight,
                      HeightRange,
                      SeaElevation,
                      SeaLevel(),
                      0.001L * ErosionRate * HeightRange,
                      0.001L * DepositionRate * HeightRange};
  // A drop's first altitude is read through the edge rule; on a cyclic map the
  // points of index MapSize take the altitude of their twins at index 0.
  const bool wrapStart = Cyclic();

  for (int j = 0; j <= n; ++j) {
    TaskProgress = PercentageOf(j, n);
    const int startRow = wrapStart && j == n ? 0 : j;
    for (int i = 0; i <= n; ++i) {
      YieldToUserInterface();
      const int startColumn = wrapStart && i == n ? 0 : i;
      walk.RunDrop(i, j, altitudes[static_cast<std::size_t>(startColumn) * side + startRow]);
    }
  }
}

}  // namespace landscape
