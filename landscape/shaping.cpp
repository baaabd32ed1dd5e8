// Life erosion, sea erosion, terraces, sea level and cyclic edges: the shaping
// steps that follow rain erosion, each a single in-place pass over the heights.
// Later points see the new values of earlier ones, so the loop orders below are
// part of the results.
#include <cmath>

#include "landscape/neighbour_table.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::ErodeByLife() {
  TaskName = "Erosion by life";
  TaskProgress = 0;
  const int n = MapSize;
  for (int j = 0; j <= n; ++j) {
    TaskProgress = PercentageOf(j, n);
    for (int i = 0; i <= n; ++i) {
      YieldToUserInterface();
      // Sum and weight stay singles; each neighbour's weighted height is added at
      // extended precision and the sum rounded back.
      float s = HeightMap[i][j] * Robustness;
      float t = Robustness;
      for (int k = 0; k < 8; ++k) {
        const NeighbourRow& row = NeighbourTable[k];
        const long double weighted = static_cast<long double>(PointHeight(i + row.di, j + row.dj)) * row.weight;
        s = static_cast<float>(s + weighted);
        t = t + row.weight;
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
      // Levels are the whole multiples of step from height 0; ties go to the even multiple.
      HeightMap[i][j] = std::nearbyint(q) * step;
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
