// River erosion of the landscape: the stream power law (stream_power.h) with
// the landscape's outlets and a strength and age set by the panel.
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/stream_power.h"

namespace landscape {

// The hillslope diffusion after the river steps: two passes that move each
// point a quarter of the way to the mean of its axial neighbours, enough to
// round the needles the implicit steps leave on ridges at any depth.
constexpr int kDiffusionPasses = 2;
constexpr long double kDiffusionRate = 0.25L;

void tGLCustomRandomHDS::ErodeByRivers() {
  TaskName = "River erosion";
  TaskProgress = 0;
  if (MapSize < 2 || !(RiverErodibility > 0) || RiverErosionSteps < 1) return;
  const FlowGrid grid = FlowGridOf(MapSize, Cyclic());
  const std::vector<std::uint8_t> outlets = FindOutlets(grid, HeightMap.Data(), Sea, SeaElevation);
  // With m = 1/2 and n = 1 the law is the same at every depth when areas are
  // counted in points and distances in cells: K sqrt(A) / L is unchanged when
  // both are measured as shares of the map (sqrt(A / N^2) / (L / N)), so the
  // same K and number of steps carve valleys of the same size relative to
  // the map at any depth.
  StreamPowerSettings settings;
  settings.erodibility = RiverErodibility;
  settings.timeStep = 1;
  settings.steps = RiverErosionSteps;
  settings.diffusionPasses = kDiffusionPasses;
  settings.diffusionRate = kDiffusionRate;
  FlowNetwork flow;
  ErodeByStreamPower(grid, HeightMap.Data(), outlets.data(), settings, flow,
                     [&](int step) { TaskProgress = PercentageOf(step, RiverErosionSteps); });
}

}  // namespace landscape
