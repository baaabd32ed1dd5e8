#pragma once
// The slope limit's measure of steepness, for the step and its checks.
#include <array>

#include "platform/vector_geometry.h"

namespace landscape {

// The height difference, in height units, at which the ground towards each
// neighbour (NeighbourTable rows 0-7) stands at degrees from the horizontal,
// in the frame the mesh and the view use: scale.x per column, scale.y per
// row, scale.z / 128 per height unit. Extended precision.
std::array<long double, 8> TalusHeights(const platform::TGLCoordinates& scale, long double degrees);

}  // namespace landscape
