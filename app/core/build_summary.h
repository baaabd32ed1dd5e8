#pragma once
// What a finished build says about itself: the map and tile size, the fill's
// height bounds, the shaped heights' range and the seconds each pipeline step
// took. orvanta-gen --summary prints it, Python's Landscape.summary holds it.
#include <memory>
#include <string>
#include <vector>

#include "app/core/landscape_build.h"

namespace app {

struct StepSeconds {
  std::string Step;  // the pipeline step's name, "ErodeByRain"
  double Seconds = 0;
};

// Times the steps of the builds of one landscape through its OnPipelineStep,
// which it takes over; the clock may go before the landscape.
class StepClock {
 public:
  explicit StepClock(landscape::tGLCustomRandomHDS& landscape);
  // The steps that have ended, in the order they ran.
  const std::vector<StepSeconds>& Steps() const { return *steps_; }

 private:
  std::shared_ptr<std::vector<StepSeconds>> steps_;
};

// One JSON object on one line:
//   {"map_size": 128, "min_height": -3504.04053, "max_height": 0,
//    "heights_min": -1210.5, "heights_max": 2874.25, "tile_size": 32,
//    "seconds": {"ResetHeights": 0.000154955, ...}}
// heights and seconds with nine significant digits, which tell every single apart.
std::string BuildSummaryJson(const StandaloneLandscape& built, const std::vector<StepSeconds>& steps);

}  // namespace app
