// The drainage area of every map point, from the heights as the landforms left
// them: for the rivers in the texture and the flow map of an export.
#include <cstring>

#include "landscape/flow_routing.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::ComputeDrainage() {
  TaskName = "Drainage";
  TaskProgress = 0;
  drainageArea_.Release();
  if (MapSize < 1) return;
  const FlowGrid grid = FlowGridOf(MapSize, Cyclic());
  // Routed over a filled copy: the landscape keeps its lakes' floors. After
  // river erosion alone there is nothing to fill.
  std::vector<float> heights(HeightMap.Data(), HeightMap.Data() + grid.Cells());
  const std::vector<std::uint8_t> outlets = FindOutlets(grid, heights.data(), Sea, SeaElevation);
  if (AnyPit(grid, heights.data(), outlets.data())) FillDepressions(grid, heights.data(), outlets.data());
  TaskProgress = 50;
  FlowNetwork flow;
  RouteFlow(grid, heights.data(), outlets.data(), flow);
  drainageArea_.Resize(MapSize + 1);
  std::memcpy(drainageArea_.Data(), flow.area.data(), grid.Cells() * sizeof(std::uint32_t));
  if (Cyclic()) {
    for (int k = 0; k <= MapSize; ++k) {
      drainageArea_[k][MapSize] = drainageArea_[k][0];
      drainageArea_[MapSize][k] = drainageArea_[0][k];
    }
  }
  TaskProgress = 100;
}

}  // namespace landscape
