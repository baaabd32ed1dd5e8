#pragma once
// The eight neighbours of a map point and the point itself, with their weights:
// 1 along the axes, 0.70711356 (a single, not exactly 1/sqrt 2) along the
// diagonals, 2 for the centre. Row k and row (k + 4) mod 8 point in opposite
// directions; row 8 is the centre.

namespace landscape {

struct NeighbourRow {
  int di;  // offset along the first map index
  int dj;  // offset along the second map index
  float weight;
};

inline constexpr float kDiagonalWeight = 0.70711356f;

inline constexpr NeighbourRow NeighbourTable[9] = {
    {-1, -1, kDiagonalWeight}, {0, -1, 1.0f}, {1, -1, kDiagonalWeight}, {1, 0, 1.0f}, {1, 1, kDiagonalWeight},
    {0, 1, 1.0f},              {-1, 1, kDiagonalWeight}, {-1, 0, 1.0f}, {0, 0, 2.0f},
};

}  // namespace landscape
