// Rain erosion: one drop per map point, running down the steepest descent.
//
// Each drop runs over the heights the drops before it left, so the walk is
// strictly sequential. It is kept tight instead: the step's parameters are read
// once per run, the neighbours are found from the wrapped previous/same/next
// column and row of the drop's position (the walk wraps on every map, so no
// edge rule is consulted after the start), and relative altitudes are formed
// inline with exactly the expression RelativeAltitude uses. No memory is
// allocated.
#include <cmath>
#include <cstddef>

#include "landscape/neighbour_table.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {
namespace {

// NeighbourTable rows 0-7 as indices 0..2 into the (previous, same, next)
// column and row of a point.
struct NeighbourSlots {
  int column[8];
  int row[8];
};
constexpr NeighbourSlots MakeNeighbourSlots() {
  NeighbourSlots slots{};
  for (int k = 0; k < 8; ++k) {
    slots.column[k] = NeighbourTable[k].di + 1;
    slots.row[k] = NeighbourTable[k].dj + 1;
  }
  return slots;
}
constexpr NeighbourSlots kSlots = MakeNeighbourSlots();

// What a drop needs of the landscape, read once per run.
struct RainWalk {
  float* heights;          // HeightMap cells, column by column
  int mapSize;             // the walk works modulo mapSize
  int side;                // mapSize + 1 points per column
  float minHeight;
  float heightRange;
  float seaElevation;      // walk test, in height units
  float seaLevel;          // sea test, compared as it stands with 0-1000 altitudes
  long double erosion;     // 0.001 x ErosionRate x HeightRange
  long double deposition;  // 0.001 x DepositionRate x HeightRange, to be multiplied by the steps run

  float AltitudeAt(std::ptrdiff_t cell) const { return RelativeAltitudeOf(heights[cell], minHeight, heightRange); }

  // Runs one drop from [x][y], whose relative altitude is e, until the sea, the
  // sea test or a hollow ends it.
  void RunDrop(int x, int y, float e) {
    double s = 0;  // steps run so far
    int g = -1;    // the way back, never taken
    for (;;) {
      float* const here = heights + static_cast<std::ptrdiff_t>(x) * side + y;
      if (!(*here > seaElevation)) return;

      // (mapSize + x + d) mod mapSize for d = -1, 0, 1; x is at most mapSize.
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
        const float a = AltitudeAt(bases[kSlots.column[k]] + rows[kSlots.row[k]]);
        const float slope = static_cast<float>((static_cast<long double>(a) - e) *
                                               static_cast<long double>(NeighbourTable[k].weight));
        if (slope < best) {  // strictly: on a tie the earlier row stays
          best = slope;
          chosen = k;
          hn = a;
        }
      }
      // No slope below 2^31, possible only with non-finite altitudes: nowhere to go.
      if (chosen < 0) return;

      if (seaLevel >= hn) return;

      if (hn >= e) {
        // A hollow: fill it with part of the sediment carried, and stop.
        const long double rise = static_cast<long double>(hn) - e;
        const long double load = deposition * s;
        *here = static_cast<float>(*here + (rise < load ? rise : load));
        return;
      }

      *here = static_cast<float>(*here - erosion);
      x = columns[kSlots.column[chosen]];
      y = rows[kSlots.row[chosen]];
      e = hn;
      g = (chosen + 4) % 8;
      s = s + 1;
    }
  }
};

}  // namespace

void tGLCustomRandomHDS::ErodeByRain() {
  TaskName = "Rain erosion simulation";
  TaskProgress = 0;
  // Relative altitudes divide by HeightRange: without a range there are no slopes.
  if (HeightRange == 0 || std::isnan(HeightRange) || MapSize < 1) return;

  const int n = MapSize;
  const int side = n + 1;
  RainWalk walk{HeightMap.Data(), n, side, MinHeight, HeightRange, SeaElevation, SeaLevel(),
                0.001L * ErosionRate * HeightRange, 0.001L * DepositionRate * HeightRange};
  // A drop's first altitude is read through the edge rule: on a cyclic map the
  // points of index MapSize take the altitude of their twins at index 0.
  const bool wrapStart = Cyclic();

  for (int j = 0; j <= n; ++j) {
    TaskProgress = PercentageOf(j, n);
    const int startRow = wrapStart && j == n ? 0 : j;
    for (int i = 0; i <= n; ++i) {
      YieldToUserInterface();
      const int startColumn = wrapStart && i == n ? 0 : i;
      walk.RunDrop(i, j, walk.AltitudeAt(static_cast<std::ptrdiff_t>(startColumn) * side + startRow));
    }
  }
}

}  // namespace landscape
