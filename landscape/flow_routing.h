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
#include <functional>
#include <span>
#include <vector>

#include "landscape/neighbour_table.h"

namespace landscape {

struct FlowGrid {
  int points = 0;  // points per side that take part
  int stride = 0;  // cells per map column
  bool cyclic = false;

  std::size_t Cells() const { return static_cast<std::size_t>(stride) * static_cast<std::size_t>(stride); }
  std::size_t Points() const { return static_cast<std::size_t>(points) * static_cast<std::size_t>(points); }
  std::uint64_t columnMagic = 0;  // ceil(2^64 / stride), for Column

  std::int32_t Index(int x, int y) const { return x * stride + y; }
  // The column of cell c (c / stride), by a multiplication: exact for every
  // 32-bit c, and several times faster than a division in the loops that
  // walk the map by cells.
  int Column(std::int32_t c) const {
    return static_cast<int>((static_cast<unsigned __int128>(columnMagic) * static_cast<std::uint32_t>(c)) >> 64);
  }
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
  std::vector<std::uint8_t> donors;     // per cell: bit k set when neighbour k drains into it
  // Every point, each after its receiver, tree by tree: a tree is a point
  // that drains nowhere (an outlet or a pit) with every point that drains
  // into it. order[0, split) and order[split, end) each hold whole trees;
  // which trees fall on which side, and the order of the trees, depend on
  // how the two cores shared the work.
  std::vector<std::int32_t> order;
  std::size_t split = 0;
  std::vector<std::uint32_t> area;  // per cell: the points that drain through it, itself included
                                    // (0 for a cell that takes no part)
};

// Whole trees as a core walked them, for a visitor: points[i] in the order
// of flow (each after its receiver), up[i] the position in points of its
// receiver (-1 for a root), area[i] and direction[i] its drainage area and
// its receiver's NeighbourTable row (8 for a root). scratch holds one value
// per point for the visitor's own use. Kept next to each other, so that a
// pass over them stays in the cache.
struct FlowTrees {
  std::span<const std::int32_t> points;
  std::span<const std::int32_t> up;
  std::span<const std::uint32_t> area;
  std::span<const std::uint8_t> direction;
  std::span<float> scratch;
};

// Called with whole trees once their areas are final; on the calling thread
// or on the helper thread, the two at once but never with the same trees.
// Must not yield.
using FlowTreesVisitor = std::function<void(const FlowTrees& trees)>;

// Receivers, order and drainage areas of heights, and onTrees (if any) for
// every tree. The receiver of a point is the lower neighbour of steepest
// descent, (h - hn) / distance at extended precision, the first in
// NeighbourTable order on a tie; an outlet keeps itself. The receivers are
// found on both cores, bands of columns at a time, yielding on the calling
// thread after each band; then the two cores take the trees in turns, each
// walking a tree from its root upwards and summing its areas from the top
// down, the calling thread yielding every few thousand points. Receivers
// and areas do not depend on the number of cores.
void RouteFlow(const FlowGrid& grid, const float* heights, const std::uint8_t* outlets, FlowNetwork& flow,
               const FlowTreesVisitor& onTrees = {});

// Runs work(part, onCallingThread) over order[0, split) on the calling thread
// and over order[split, end) on a helper thread (or both on the calling
// thread without a second core): for a pass over whole trees.
void OnBothTreeParts(const FlowNetwork& flow,
                     const std::function<void(std::span<const std::int32_t> part, bool onCallingThread)>& work);

}  // namespace landscape
