#pragma once
// Where water runs on a height map: the points it leaves the map by, the
// filling of depressions so that it can leave from everywhere, each point's
// steepest-descent receiver, an order from the outlets upwards and the
// drainage area of every point. Shared by river erosion and the drainage map.
//
// The routing works on the map's own cells (column by column, MapSize + 1 per
// column). On a cyclic map the last column and row are the twins of the first
// ones and take no part: the grid is the MapSize x MapSize torus. Otherwise
// every point takes part and the border is no one's neighbour beyond itself.
#include <cstdint>
#include <vector>

#include "landscape/neighbour_table.h"

namespace landscape {

struct FlowGrid {
  int points = 0;  // points per side that take part
  int stride = 0;  // cells per map column
  bool cyclic = false;

  std::size_t Cells() const { return static_cast<std::size_t>(stride) * static_cast<std::size_t>(stride); }
  std::size_t Points() const { return static_cast<std::size_t>(points) * static_cast<std::size_t>(points); }
  std::int32_t Index(int x, int y) const { return x * stride + y; }
  // The cell of neighbour k (NeighbourTable rows 0-7) of point (x, y), or -1
  // beyond the border of a bounded map.
  std::int32_t Neighbour(int x, int y, int k) const {
    int nx = x + NeighbourTable[k].di, ny = y + NeighbourTable[k].dj;
    if (cyclic) {
      nx = nx < 0 ? nx + points : (nx >= points ? nx - points : nx);
      ny = ny < 0 ? ny + points : (ny >= points ? ny - points : ny);
    } else if (nx < 0 || ny < 0 || nx >= points || ny >= points) {
      return -1;
    }
    return Index(nx, ny);
  }
  // Whether every neighbour of (x, y) lies at its plain offset.
  bool Inner(int x, int y) const { return x >= 1 && y >= 1 && x + 1 < points && y + 1 < points; }
  // The offset of neighbour k from an inner point's cell.
  std::int32_t Offset(int k) const { return NeighbourTable[k].di * stride + NeighbourTable[k].dj; }
};

// The routing grid of a map of mapSize cells per side (mapSize >= 1).
FlowGrid FlowGridOf(int mapSize, bool cyclic);

// A neighbour's distance in cells: 1 along the axes, sqrt 2 along the diagonals.
long double NeighbourDistance(int k);

// One byte per cell, 1 for an outlet: with sea, every point at or below
// seaElevation; on a bounded map, the border; when that leaves none, the
// lowest point (the first in cell order among equals).
std::vector<std::uint8_t> FindOutlets(const FlowGrid& grid, const float* heights, bool sea, float seaElevation);

// Priority-flood depression filling with an epsilon (Barnes, Lehman and Mulla
// 2014): every point that is not an outlet is raised, where needed, to the
// next single above the lowest way out, so that afterwards each has a
// neighbour strictly lower on a way down to an outlet. Ties in the flood are
// broken by cell order, so the result is unique. Yields every few thousand
// points.
void FillDepressions(const FlowGrid& grid, float* heights, const std::uint8_t* outlets);

// Whether a point that is not an outlet has no lower neighbour. Both cores.
bool AnyPit(const FlowGrid& grid, const float* heights, const std::uint8_t* outlets);

// The flow of one state of the heights.
struct FlowNetwork {
  std::vector<std::int32_t> receiver;  // per cell: the steepest lower neighbour; itself for an outlet, a pit
                                       // or a cell that takes no part
  std::vector<std::uint8_t> direction;  // per cell: the receiver's NeighbourTable row, 8 for itself
  std::vector<std::int32_t> order;      // every point, each after its receiver (outlets and pits first)
  std::vector<std::uint32_t> area;      // per cell: the points that drain through it, itself included
                                        // (0 for a cell that takes no part)
  // Working memory of the ordering.
  std::vector<std::uint32_t> donorStart;
  std::vector<std::int32_t> donors;
};

// Receivers, order and drainage areas of heights. The receiver of a point is
// the lower neighbour of steepest descent, (h - hn) / distance at extended
// precision, the first in NeighbourTable order on a tie; an outlet keeps
// itself. The receivers are found on both cores, bands of columns at a time,
// yielding on the calling thread after each band; the ordering and the areas
// follow on the calling thread, yielding every few thousand points.
void RouteFlow(const FlowGrid& grid, const float* heights, const std::uint8_t* outlets, FlowNetwork& flow);

}  // namespace landscape
