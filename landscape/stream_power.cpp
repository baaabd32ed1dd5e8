// The implicit stream-power steps and the hillslope diffusion after them.
#include "landscape/stream_power.h"

#include <cmath>
#include <limits>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/progress.h"

namespace landscape {
namespace {

constexpr int kColumnsPerBand = 128;
constexpr int kPointsPerYield = 4096;

// The implicit update of Braun and Willett for n = 1, in the order of flow:
// h := (h + U dt + F h_r) / (1 + F), F = K dt sqrt(A) / distance, with h_r
// the receiver's height already updated.
void ImplicitStep(const std::uint8_t* outlets, float* heights, const FlowNetwork& flow,
                  const StreamPowerSettings& s) {
  const long double kdt = s.erodibility * s.timeStep;
  const long double rise = s.uplift * s.timeStep;
  int sinceYield = 0;
  for (const std::int32_t p : flow.order) {
    if (++sinceYield == kPointsPerYield) {
      sinceYield = 0;
      YieldToUserInterface();
    }
    const std::int32_t r = flow.receiver[p];
    if (r == p) {
      // A pit (there is none once filled) rises with the uplift; an outlet stays.
      if (!outlets[p]) heights[p] = static_cast<float>(heights[p] + rise);
      continue;
    }
    const long double f = kdt * std::sqrt(static_cast<long double>(flow.area[p])) / NeighbourDistance(flow.direction[p]);
    const float below = heights[r];
    float h = static_cast<float>((heights[p] + rise + f * below) / (1.0L + f));
    // Exactly the new height stays above the receiver's; its rounding must too,
    // or the point would become a pit.
    if (!(h > below)) h = std::nextafter(below, std::numeric_limits<float>::infinity());
    heights[p] = h;
  }
}

// Raises every point that the diffusion left at or below its receiver of the
// last step to the next single above it, in the order of flow: a pit-free
// surface again, at the cost of one pass where a fill would cost several.
void KeepAboveReceivers(float* heights, const FlowNetwork& flow) {
  int sinceYield = 0;
  for (const std::int32_t p : flow.order) {
    if (++sinceYield == kPointsPerYield) {
      sinceYield = 0;
      YieldToUserInterface();
    }
    const std::int32_t r = flow.receiver[p];
    if (r != p && !(heights[p] > heights[r]))
      heights[p] = std::nextafter(heights[r], std::numeric_limits<float>::infinity());
  }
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
    RouteFlow(grid, heights, outlets, flow);
    ImplicitStep(outlets, heights, flow, settings);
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
