// The implicit stream-power steps and the hillslope diffusion after them.
#include "landscape/stream_power.h"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/progress.h"

namespace landscape {
namespace {

constexpr int kColumnsPerBand = 128;
constexpr int kPointsPerYield = 4096;

// The implicit update of Braun and Willett for n = 1, over whole trees in
// the order of flow: h := (h + U dt + F h_r) / (1 + F), F = K dt sqrt(A) /
// distance, with h_r the receiver's height already updated (kept in the
// trees' scratch). Each point depends on its own tree alone, so the trees
// may go in any order and on either core.
void ImplicitStep(const std::uint8_t* outlets, float* heights, const FlowTrees& trees, const StreamPowerSettings& s) {
  const long double kdt = s.erodibility * s.timeStep;
  const long double rise = s.uplift * s.timeStep;
  for (std::size_t i = 0; i < trees.points.size(); ++i) {
    const std::int32_t p = trees.points[i];
    if (trees.up[i] < 0) {
      // A pit (there is none once filled) rises with the uplift; an outlet stays.
      if (!outlets[p]) heights[p] = static_cast<float>(heights[p] + rise);
      trees.scratch[i] = heights[p];
      continue;
    }
    const long double f =
        kdt * std::sqrt(static_cast<long double>(trees.area[i])) / NeighbourDistance(trees.direction[i]);
    const float below = trees.scratch[trees.up[i]];
    float h = static_cast<float>((heights[p] + rise + f * below) / (1.0L + f));
    // Exactly the new height stays above the receiver's; its rounding must too,
    // or the point would become a pit.
    if (!(h > below)) h = std::nextafter(below, std::numeric_limits<float>::infinity());
    heights[p] = h;
    trees.scratch[i] = h;
  }
}

// Raises every point that the diffusion left at or below its receiver of the
// last step to the next single above it, in the order of flow: a pit-free
// surface again, at the cost of one pass where a fill would cost several.
// Tree by tree on both cores.
void KeepAboveReceivers(float* heights, const FlowNetwork& flow) {
  OnBothTreeParts(flow, [&](std::span<const std::int32_t> part, bool onCallingThread) {
    int sinceYield = 0;
    for (const std::int32_t p : part) {
      if (onCallingThread && ++sinceYield == kPointsPerYield) {
        sinceYield = 0;
        YieldToUserInterface();
      }
      const std::int32_t r = flow.receiver[p];
      if (r != p && !(heights[p] > heights[r]))
        heights[p] = std::nextafter(heights[r], std::numeric_limits<float>::infinity());
    }
  });
}

// One pass of diffusion over the points that are not outlets, each from the
// heights of the pass before (kept in previous), on both cores.
void DiffusionPass(const FlowGrid& grid, float* heights, const std::uint8_t* outlets, long double rate,
                   std::vector<float>& previous) {
  previous.assign(heights, heights + grid.Cells());
  // The axial neighbours: NeighbourTable rows 1, 3, 5 and 7.
  constexpr int kAxial[4] = {1, 3, 5, 7};
  auto pass = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < grid.points; ++y) {
        const std::int32_t p = grid.Index(x, y);
        if (outlets[p]) continue;
        const long double h = previous[p];
        long double sum = 0;
        for (const int k : kAxial) {
          const std::int32_t q = grid.Neighbour(x, y, k);
          sum += q < 0 ? h : static_cast<long double>(previous[q]);
        }
        heights[p] = static_cast<float>(h + rate * (sum / 4.0L - h));
      }
    }
  };
  InBandsOnBothCores(grid.points - 1, kColumnsPerBand, pass, [](int, int) { YieldToUserInterface(); });
}

}  // namespace

void ErodeByStreamPower(const FlowGrid& grid, float* heights, const std::uint8_t* outlets,
                        const StreamPowerSettings& settings, FlowNetwork& flow,
                        const std::function<void(int)>& afterStep) {
  FillDepressions(grid, heights, outlets);
  for (int step = 1; step <= settings.steps; ++step) {
    // Each tree's heights are updated as soon as its areas are known, while
    // it is still in the cache.
    RouteFlow(grid, heights, outlets, flow,
              [&](const FlowTrees& trees) { ImplicitStep(outlets, heights, trees, settings); });
    if (afterStep) afterStep(step);
  }
  if (settings.diffusionPasses > 0) {
    std::vector<float> previous;
    for (int k = 0; k < settings.diffusionPasses; ++k)
      DiffusionPass(grid, heights, outlets, settings.diffusionRate, previous);
    if (settings.steps > 0) {
      KeepAboveReceivers(heights, flow);
    } else {
      FillDepressions(grid, heights, outlets);
    }
  }
}

}  // namespace landscape
