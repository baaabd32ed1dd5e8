// Outlets, depression filling, receivers, order and drainage areas.
#include "landscape/flow_routing.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "landscape/both_cores.h"
#include "landscape/progress.h"
#include "landscape/radix_queue.h"

namespace landscape {
namespace {

// Points handled between two yields in the loops that run on one core.
constexpr int kPointsPerYield = 4096;

// Columns per band of the receivers' search: a band's yields follow it soon.
constexpr int kColumnsPerBand = 128;

// A yield every kPointsPerYield calls.
class YieldCounter {
 public:
  void Tick() {
    if (++count_ == kPointsPerYield) {
      count_ = 0;
      YieldToUserInterface();
    }
  }

 private:
  int count_ = 0;
};

// 1 / distance of each neighbour, at extended precision.
const long double kInverseDistance[8] = {
    1.0L / NeighbourDistance(0), 1.0L, 1.0L / NeighbourDistance(2), 1.0L,
    1.0L / NeighbourDistance(4), 1.0L, 1.0L / NeighbourDistance(6), 1.0L,
};

// A key that orders the flood's queue by height, then by cell: the bits of a
// single made to sort like its value, above the cell.
std::uint64_t FloodKey(float h, std::int32_t cell) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(h);
  const std::uint32_t ordered = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
  return (static_cast<std::uint64_t>(ordered) << 32) | static_cast<std::uint32_t>(cell);
}

// A fixed scatter of the cells' indices (a 32-bit integer hash).
std::uint32_t ScatterOf(std::int32_t cell) {
  std::uint32_t v = static_cast<std::uint32_t>(cell);
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// The single steps singles above h.
float StepsAbove(float h, std::uint32_t steps) {
  for (std::uint32_t k = 0; k < steps; ++k) h = std::nextafter(h, std::numeric_limits<float>::infinity());
  return h;
}

// The steepest lower neighbour of point (x, y), as its NeighbourTable row; 8
// when no neighbour is lower.
int SteepestDescent(const FlowGrid& grid, const float* heights, int x, int y) {
  const std::int32_t p = grid.Index(x, y);
  const float h = heights[p];
  long double best = 0;
  int chosen = 8;
  const bool inner = grid.Inner(x, y);
  for (int k = 0; k < 8; ++k) {
    const std::int32_t q = inner ? p + grid.Offset(k) : grid.Neighbour(x, y, k);
    if (q < 0) continue;
    const float hq = heights[q];
    if (!(hq < h)) continue;
    const long double slope = (static_cast<long double>(h) - hq) * kInverseDistance[k];
    if (slope > best) {  // strictly: on a tie the earlier row stays
      best = slope;
      chosen = k;
    }
  }
  return chosen;
}

}  // namespace

FlowGrid FlowGridOf(int mapSize, bool cyclic) {
  return {.points = cyclic ? mapSize : mapSize + 1, .stride = mapSize + 1, .cyclic = cyclic};
}

long double NeighbourDistance(int k) {
  return NeighbourTable[k].di != 0 && NeighbourTable[k].dj != 0 ? std::sqrt(2.0L) : 1.0L;
}

std::vector<std::uint8_t> FindOutlets(const FlowGrid& grid, const float* heights, bool sea, float seaElevation) {
  std::vector<std::uint8_t> outlets(grid.Cells(), 0);
  bool any = false;
  std::int32_t lowest = grid.Index(0, 0);
  for (int x = 0; x < grid.points; ++x) {
    YieldToUserInterface();
    for (int y = 0; y < grid.points; ++y) {
      const std::int32_t p = grid.Index(x, y);
      const bool border = !grid.cyclic && (x == 0 || y == 0 || x + 1 == grid.points || y + 1 == grid.points);
      if (border || (sea && heights[p] <= seaElevation)) {
        outlets[p] = 1;
        any = true;
      }
      if (heights[p] < heights[lowest]) lowest = p;
    }
  }
  if (!any) outlets[lowest] = 1;
  return outlets;
}

bool AnyPit(const FlowGrid& grid, const float* heights, const std::uint8_t* outlets) {
  std::atomic<bool> found{false};
  InBandsOnBothCores(
      grid.points - 1, kColumnsPerBand,
      [&](int from, int to) {
        for (int x = from; x < to && !found.load(std::memory_order_relaxed); ++x)
          for (int y = 0; y < grid.points; ++y)
            if (!outlets[grid.Index(x, y)] && SteepestDescent(grid, heights, x, y) == 8) {
              found.store(true, std::memory_order_relaxed);
              break;
            }
      },
      [](int, int) { YieldToUserInterface(); });
  return found.load();
}

void FillDepressions(const FlowGrid& grid, float* heights, const std::uint8_t* outlets) {
  std::vector<std::uint8_t> closed(grid.Cells(), 0);
  RadixQueue open;
  // Points raised to the level of the point that reached them: filled in the
  // order they were reached, before the queue goes on (the "pit" queue).
  std::vector<std::int32_t> pit;
  std::size_t pitHead = 0;
  YieldCounter yield;
  for (int x = 0; x < grid.points; ++x) {
    for (int y = 0; y < grid.points; ++y) {
      const std::int32_t p = grid.Index(x, y);
      if (!outlets[p]) continue;
      closed[p] = 1;
      open.Push(FloodKey(heights[p], p));
    }
  }
  while (pitHead < pit.size() || !open.Empty()) {
    std::int32_t c;
    if (pitHead < pit.size()) {
      c = pit[pitHead++];
      if (pitHead == pit.size()) {
        pit.clear();
        pitHead = 0;
      }
    } else {
      c = static_cast<std::int32_t>(open.Pop() & 0xFFFFFFFFu);
    }
    yield.Tick();
    const int x = c / grid.stride, y = c % grid.stride;
    const float hc = heights[c];
    const bool inner = grid.Inner(x, y);
    for (int k = 0; k < 8; ++k) {
      const std::int32_t n = inner ? c + grid.Offset(k) : grid.Neighbour(x, y, k);
      if (n < 0 || closed[n]) continue;
      closed[n] = 1;
      if (heights[n] <= hc) {
        // The epsilon: a few singles above the point that reached it, so that
        // the filled depression still drains towards the way out. How many
        // (one to four) varies from point to point: with the same step
        // everywhere, steepest descent over the filled flat would run in
        // straight lines along the grid's axes and diagonals.
        heights[n] = StepsAbove(hc, 1 + (ScatterOf(n) & 3));
        pit.push_back(n);
      } else {
        open.Push(FloodKey(heights[n], n));
      }
    }
  }
}

void RouteFlow(const FlowGrid& grid, const float* heights, const std::uint8_t* outlets, FlowNetwork& flow) {
  const std::size_t cells = grid.Cells();
  flow.receiver.resize(cells);
  flow.direction.resize(cells);
  flow.area.assign(cells, 0);

  // Receivers: each point from its neighbourhood alone, on both cores.
  auto receivers = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < grid.stride; ++y) {
        const std::int32_t p = grid.Index(x, y);
        int k = 8;
        if (y < grid.points && !outlets[p]) k = SteepestDescent(grid, heights, x, y);
        flow.direction[p] = static_cast<std::uint8_t>(k);
        flow.receiver[p] = k == 8 ? p : grid.Neighbour(x, y, k);
      }
    }
  };
  InBandsOnBothCores(grid.points - 1, kColumnsPerBand, receivers, [](int, int) { YieldToUserInterface(); });
  // The twins' column of a cyclic map, outside the grid, drains nowhere.
  for (int x = grid.points; x < grid.stride; ++x)
    for (int y = 0; y < grid.stride; ++y) {
      flow.receiver[grid.Index(x, y)] = grid.Index(x, y);
      flow.direction[grid.Index(x, y)] = 8;
    }

  // The donors of each point, in cell order: counted, then placed.
  YieldCounter yield;
  flow.donorStart.assign(cells + 1, 0);
  for (std::size_t p = 0; p < cells; ++p) {
    yield.Tick();
    if (flow.receiver[p] != static_cast<std::int32_t>(p)) ++flow.donorStart[flow.receiver[p] + 1];
  }
  for (std::size_t p = 0; p < cells; ++p) {
    yield.Tick();
    flow.donorStart[p + 1] += flow.donorStart[p];
  }
  flow.donors.resize(flow.donorStart[cells]);
  for (std::size_t p = 0; p < cells; ++p) {
    yield.Tick();
    const std::int32_t r = flow.receiver[p];
    if (r != static_cast<std::int32_t>(p)) flow.donors[flow.donorStart[r]++] = static_cast<std::int32_t>(p);
  }
  // Each start was moved to the next point's start: moved back.
  for (std::size_t p = cells; p > 0; --p) flow.donorStart[p] = flow.donorStart[p - 1];
  flow.donorStart[0] = 0;

  // The order: the points that drain nowhere, then, breadth first, the donors
  // of each point placed so far.
  flow.order.clear();
  flow.order.reserve(grid.Points());
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y)
      if (flow.direction[grid.Index(x, y)] == 8) flow.order.push_back(grid.Index(x, y));
  for (std::size_t i = 0; i < flow.order.size(); ++i) {
    yield.Tick();
    const std::int32_t p = flow.order[i];
    for (std::uint32_t d = flow.donorStart[p]; d < flow.donorStart[p + 1]; ++d) flow.order.push_back(flow.donors[d]);
  }

  // Drainage areas, from the sources down.
  for (const std::int32_t p : flow.order) flow.area[p] = 1;
  for (std::size_t i = flow.order.size(); i-- > 0;) {
    yield.Tick();
    const std::int32_t p = flow.order[i];
    const std::int32_t r = flow.receiver[p];
    if (r != p) flow.area[r] += flow.area[p];
  }
}

}  // namespace landscape
