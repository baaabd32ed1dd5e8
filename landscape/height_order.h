#pragma once
// The points of a flow grid in the order of their heights.
#include <bit>
#include <cstdint>
#include <vector>

#include "landscape/flow_routing.h"

namespace landscape {

// A single's bits made to sort as unsigned integers like the single's value
// (-0 just below +0; no NaN expected).
inline std::uint32_t HeightKey(float h) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(h);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Every point of the grid (cells, column by column) ordered by HeightKey of
// its height, ties in cell order. A stable radix sort: linear in the points.
// Yields between its passes.
std::vector<std::int32_t> PointsByHeight(const FlowGrid& grid, const float* heights);

}  // namespace landscape
