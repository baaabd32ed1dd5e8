// Island: the heights fall smoothly to below the sea towards the map's border.
#include <algorithm>

#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::MakeIsland() {
  TaskName = "Island";
  TaskProgress = 0;
  const int n = MapSize;
  const long double band = static_cast<long double>(IslandBand) * n;
  if (!(band > 0)) return;
  // At the border the ground lies a twentieth of the height range under the
  // sea, at least one height unit.
  const long double floor =
      static_cast<long double>(SeaElevation) - std::max(1.0L, 0.05L * static_cast<long double>(HeightRange));
  for (int i = 0; i <= n; ++i) {
    TaskProgress = PercentageOf(i, n);
    YieldToUserInterface();
    float* column = HeightMap[i];
    const int across = std::min(i, n - i);
    for (int j = 0; j <= n; ++j) {
      // The distance to the nearest border; on a cyclic map the bands of the
      // two sides meet across the wrap, which stays seamless.
      const long double t = std::min(across, std::min(j, n - j)) / band;
      if (t >= 1) continue;
      const long double s = t * t * (3.0L - 2.0L * t);  // smoothstep: no edge at the band's inner side
      const long double lowered = floor + s * (column[j] - floor);
      // Only lowered: the sea floor near the border keeps its depth.
      if (lowered < column[j]) column[j] = static_cast<float>(lowered);
    }
  }
}

}  // namespace landscape
