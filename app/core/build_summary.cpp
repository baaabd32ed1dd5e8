/*
 * Times each pipeline step of a landscape's builds and turns a finished build into one line of
 * JSON. StepClock puts a closure on OnPipelineStep that closes the previous step whenever the next
 * one begins and appends its seconds to a shared vector, which Steps exposes. BuildSummaryJson
 * then writes the map size, the height bounds, the tile size and those timings.
 */
#include "app/core/build_summary.h"

#include <chrono>
#include <cstdio>

#include "export/height_files.h"

namespace app {
namespace {

std::string JsonNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace

StepClock::StepClock(landscape::tGLCustomRandomHDS& landscape)
    : steps_(std::make_shared<std::vector<StepSeconds>>()) {
  using Clock = std::chrono::steady_clock;
  // The closure holds its own share of steps_, so it keeps working after the clock is gone. A step
  // is recorded only when the next call arrives, so the last one needs a further call: a null name
  // closes it and leaves nothing open.
  landscape.OnPipelineStep = [steps = steps_, current = std::string(), start = Clock::now()](
                                 const char* step) mutable {
    const Clock::time_point now = Clock::now();
    if (!current.empty()) steps->push_back({current, std::chrono::duration<double>(now - start).count()});
    current = step ? step : "";
    start = now;
  };
}

std::string BuildSummaryJson(const StandaloneLandscape& built, const std::vector<StepSeconds>& steps) {
  const landscape::tGLFractalHDS& l = built.Landscape;
  // min_height and max_height are the engine's bounds of the fractal fill;
  // the landscape's own range, after shaping, is heights_min .. heights_max.
  const exporting::HeightBounds heights = exporting::BoundsOf(l.HeightMap);
  std::string json = "{\"map_size\": " + std::to_string(l.MapSize) + ", \"min_height\": " + JsonNumber(l.MinHeight) +
                     ", \"max_height\": " + JsonNumber(l.MaxHeight) +
                     ", \"heights_min\": " + JsonNumber(heights.Lowest) +
                     ", \"heights_max\": " + JsonNumber(heights.Highest) +
                     ", \"tile_size\": " + std::to_string(built.Renderer.TileSize()) + ", \"seconds\": {";
  // Keys follow the order of steps; a step name that ran twice gives a repeated key.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i) json += ", ";
    json += "\"" + steps[i].Step + "\": " + JsonNumber(steps[i].Seconds);
  }
  return json + "}}";
}

}  // namespace app
