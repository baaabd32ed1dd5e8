// Life erosion, sea erosion, terraces, sea level and cyclic edges: the shaping
// steps that follow rain erosion, each a single in-place pass over the heights.
// Later points see the new values of earlier ones, so the loop orders below are
// part of the results.
#include <cmath>

#include "landscape/edge_rule.h"
#include "landscape/neighbour_table.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::ErodeByLife() {
  TaskName = "Erosion by life";
  TaskProgress = 0;
  const int n = MapSize;
  // The divisor is the same for every point: Robustness plus the eight weights,
  // summed in singles in table order.
  float t = Robustness;
  for (int k = 0; k < 8; ++k) t = t + NeighbourTable[k].weight;
  // Neighbours beyond the edges are read through the map's edge rule, which for
  // offsets of one is what PointHeight does, without a call through ConstrainPoint.
  const EdgeRule edge(n, Cyclic());
  for (int j = 0; j <= n; ++j) {
    TaskProgress = PercentageOf(j, n);
    const int rows[3] = {edge(j - 1), j, edge(j + 1)};
    for (int i = 0; i <= n; ++i) {
      YieldToUserInterface();
      const int columns[3] = {edge(i - 1), i, edge(i + 1)};
      // The sum stays a single; each neighbour's weighted height is added at
      // extended precision and the sum rounded back.
      float s = HeightMap[i][j] * Robustness;
      for (int k = 0; k < 8; ++k) {
        const NeighbourRow& row = NeighbourTable[k];
        const float h = HeightMap[columns[row.di + 1]][rows[row.dj + 1]];
        s = static_cast<float>(s + static_cast<long double>(h) * row.weight);
      }
      HeightMap[i][j] = s / t;
    }
  }
}

void tGLCustomRandomHDS::ErodeBySea() {
  const int n = MapSize;
  const long double sea = SeaElevation;
  const long double halfBeach = static_cast<long double>(BeachHeight) * 128.0L;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      YieldToUserInterface();
      const long double h = HeightMap[i][j];
      // Points above and below the sea level alike; the band's border itself is kept.
      if (halfBeach > std::fabs(h - sea)) HeightMap[i][j] = static_cast<float>((h - sea) * 0.3L + sea);
    }
  }
}

void tGLCustomRandomHDS::MakeSteps() {
  const float step = static_cast<float>((static_cast<long double>(MaxHeight) - SeaElevation) / StepCount);
  // No step height (StepCount 0, MaxHeight at the sea level, or bad bounds): no terraces.
  if (step == 0 || !std::isfinite(step)) return;
  const int n = MapSize;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const float q = HeightMap[i][j] / step;
      // Levels are the whole multiples of step from height 0; ties go to the
      // even multiple. The multiple is a whole number, and a whole zero has no
      // sign: a height just below 0 lands on +0 x step like one just above it,
      // not on -0.
      float level = std::nearbyint(q);
      if (level == 0) level = 0;
      HeightMap[i][j] = level * step;
    }
  }
}

void tGLCustomRandomHDS::LevelSea() {
  const int n = MapSize;
  const long double sea = SeaElevation;
  const long double depth = TransparencyDepth;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const long double h = HeightMap[i][j];
      if (sea - depth > h) {
        HeightMap[i][j] = SeaElevation - 1;
      } else if (h < sea) {
        // Within the transparency depth the former depth is kept, scaled down.
        HeightMap[i][j] = static_cast<float>(sea - (sea - h) / depth);
      }
    }
  }
}

void tGLCustomRandomHDS::MatchCyclicEdges() {
  const int n = MapSize;
  for (int k = 0; k <= n; ++k) {
    HeightMap[k][n] = HeightMap[k][0];
    HeightMap[n][k] = HeightMap[0][k];
  }
}

}  // namespace landscape
