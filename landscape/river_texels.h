#pragma once
// Rivers in the texture: which texels show water and how much of it.
#include <cmath>
#include <cstdint>

#include "landscape/maps.h"
#include "platform/vector_geometry.h"

namespace landscape {

// The water's colour, a river blue.
inline constexpr platform::TColorVector kRiverWater{0.16f, 0.33f, 0.50f, 1.0f};

// The drainage area at a texel: the areas of the four points around it,
// weighted by the texel's position in their cell (fractions fx, fy towards
// the far points), extended. Across a channel the area falls from its value to
// its neighbours' within about a cell, later the larger the area: so the water
// grows wider downstream.
inline long double TexelArea(const tMapOfCount& area, int nearX, int farX, int nearY, int farY, float fx, float fy) {
  const long double a = area[nearX][nearY], b = area[farX][nearY], c = area[nearX][farY], d = area[farX][farY];
  return (a + (b - a) * fx) * (1.0L - fy) + (c + (d - c) * fx) * fy;
}

// How much of a texel is water, from its drainage area and the area above
// which water shows: 0 up to the threshold, then from 0.55 rising with the
// logarithm of the area to 1 at 64 times the threshold.
inline float RiverStrength(long double area, long double threshold) {
  if (!(area > threshold)) return 0;
  const long double rise = std::log(area / threshold) / std::log(64.0L);
  return static_cast<float>(0.55L + 0.45L * (rise < 1 ? rise : 1.0L));
}

// The land cover blended towards the water by strength (0 keeps it), extended
// per channel; alpha kept.
inline platform::TColorVector WithRiver(const platform::TColorVector& cover, float strength) {
  if (strength == 0) return cover;
  auto mix = [&](float c, float w) { return static_cast<float>(c + (static_cast<long double>(w) - c) * strength); };
  return {mix(cover.red, kRiverWater.red), mix(cover.green, kRiverWater.green), mix(cover.blue, kRiverWater.blue),
          cover.alpha};
}

}  // namespace landscape
