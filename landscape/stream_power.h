#pragma once
// River erosion by the stream power law dh/dt = U - K A^m S^n with m = 1/2 and
// n = 1, solved by the implicit scheme of Braun and Willett (2013): each time
// step finds the receivers, the order from the outlets upwards and the
// drainage areas (flow_routing.h), then sets every point, in that order, from
// its receiver's new height. Unconditionally stable, so a few large steps do.
#include <cstdint>
#include <functional>

#include "landscape/flow_routing.h"

namespace landscape {

struct StreamPowerSettings {
  long double erodibility = 0;  // K, per unit of time, with areas in points and distances in cells
  long double timeStep = 1;
  int steps = 0;
  long double uplift = 0;  // U, height units per unit of time; outlets stay where they are
  // Hillslope diffusion after the last step: passes of h += rate x (mean of
  // the four axial neighbours - h), each from the heights of the pass before.
  int diffusionPasses = 0;
  long double diffusionRate = 0;
};

// Erodes heights (the grid's cells) with settings; the outlets keep their
// heights. Depressions are filled first (FillDepressions). The steps keep
// every point above its receiver; the diffusion can make new pits, so after
// it every point is raised, where needed, to the next single above its
// receiver of the last step (without steps: filled again). So afterwards
// every point that is not an outlet has a lower neighbour. Each new height is formed at extended precision and
// rounded to a single, the next single above its receiver's where the rounding
// would reach it. afterStep(k) runs on the calling thread after step k (1 ..
// steps); flow holds the network of the last step. Yields as RouteFlow and
// FillDepressions do.
void ErodeByStreamPower(const FlowGrid& grid, float* heights, const std::uint8_t* outlets,
                        const StreamPowerSettings& settings, FlowNetwork& flow,
                        const std::function<void(int)>& afterStep);

}  // namespace landscape
