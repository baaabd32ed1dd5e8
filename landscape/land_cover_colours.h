#pragma once
// Colours shared by the land-cover schemes: base colours with a random
// brightness jitter drawn from the shared generator.
#include "landscape/colour.h"

namespace landscape {

// colour converted with alpha 1, then one draw r; r x range (a single) is added
// to all four components.
TColorVector JitteredColor(TColor24 colour, float range);

// JitteredColor of sand (255, 216, 113), water (0, 0, 255) and grass (0, 128, 0)
// with range 0.05. The texel position is ignored.
TColorVector JitteredSand(int x, int y);
TColorVector JitteredWater(int x, int y);
TColorVector JitteredGrass(int x, int y);

}  // namespace landscape
