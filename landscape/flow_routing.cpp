// Outlets, depression filling, receivers, order and drainage areas.
#include "landscape/flow_routing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

#include "landscape/both_cores.h"
#include "landscape/progress.h"
#include "landscape/height_order.h"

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
  const auto stride = static_cast<std::uint64_t>(mapSize) + 1;
  return {.points = cyclic ? mapSize : mapSize + 1,
          .stride = static_cast<int>(stride),
          .cyclic = cyclic,
          .columnMagic = ~std::uint64_t{0} / stride + 1};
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
  // The flood takes the open point of lowest height (then lowest cell) next.
  // A point enters the open set only with a height above the last one taken
  // and keeps its height, so the points by their heights at the start, with
  // a mark for the open ones, serve as the queue: the next point taken is the
  // next marked one after the last taken, and a point passed unmarked is
  // never marked later.
  const std::vector<std::int32_t> byHeight = PointsByHeight(grid, heights);
  enum : std::uint8_t { kUnseen, kOpen, kClosed };
  std::vector<std::uint8_t> state(grid.Cells(), kUnseen);
  std::size_t next = 0;  // in byHeight: every open point lies at or after it
  // Points raised to the level of the point that reached them: filled in the
  // order they were reached, before the flood goes on (the "pit" queue).
  std::vector<std::int32_t> pit;
  std::size_t pitHead = 0;
  YieldCounter yield;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y)
      if (outlets[grid.Index(x, y)]) state[grid.Index(x, y)] = kOpen;
  for (;;) {
    std::int32_t c;
    if (pitHead < pit.size()) {
      c = pit[pitHead++];
      if (pitHead == pit.size()) {
        pit.clear();
        pitHead = 0;
      }
    } else {
      while (next < byHeight.size() && state[byHeight[next]] != kOpen) ++next;
      if (next == byHeight.size()) break;
      c = byHeight[next++];
      state[c] = kClosed;
    }
    yield.Tick();
    const int x = grid.Column(c), y = c - x * grid.stride;
    const float hc = heights[c];
    const bool inner = grid.Inner(x, y);
    for (int k = 0; k < 8; ++k) {
      const std::int32_t n = inner ? c + grid.Offset(k) : grid.Neighbour(x, y, k);
      if (n < 0 || state[n] != kUnseen) continue;
      if (heights[n] <= hc) {
        // The epsilon: a few singles above the point that reached it, so that
        // the filled depression still drains towards the way out. How many
        // (one to four) varies from point to point: with the same step
        // everywhere, steepest descent over the filled flat would run in
        // straight lines along the grid's axes and diagonals.
        heights[n] = StepsAbove(hc, 1 + (ScatterOf(n) & 3));
        state[n] = kClosed;
        pit.push_back(n);
      } else {
        state[n] = kOpen;
      }
    }
  }
}

namespace {

// Roots a core takes at a time when the two share the trees.
constexpr std::size_t kRootsPerTurn = 256;

// Walks whole trees and sums their areas: the trees of a turn go into
// arrays of its own, emptied at the start of the next.
class TreeWalker {
 public:
  TreeWalker(const FlowGrid& grid, FlowNetwork& flow) : grid_(grid), flow_(flow) {}

  void StartTurn() {
    points_.clear();
    up_.clear();
    area_.clear();
    direction_.clear();
  }

  // Appends the tree of root, each point before the points that drain into
  // it (found among its neighbours by their directions), and sums its areas
  // from the top down. tick() runs once a point.
  template <typename Tick>
  void Walk(std::int32_t root, Tick&& tick) {
    const std::size_t first = points_.size();
    stack_.push_back({root, -1, 8});
    while (!stack_.empty()) {
      const Pending next = stack_.back();
      stack_.pop_back();
      tick();
      const std::int32_t p = next.point;
      const auto at = static_cast<std::int32_t>(points_.size());
      points_.push_back(p);
      up_.push_back(next.up);
      area_.push_back(1);
      direction_.push_back(next.direction);
      const unsigned donors = flow_.donors[p];
      if (donors == 0) continue;
      const int x = grid_.Column(p), y = p - x * grid_.stride;
      const bool inner = grid_.Inner(x, y);
      for (int k = 0; k < 8; ++k) {
        if (!(donors & (1u << k))) continue;
        const std::int32_t q = inner ? p + grid_.Offset(k) : grid_.Neighbour(x, y, k);
        stack_.push_back({q, at, static_cast<std::uint8_t>((k + 4) & 7)});
      }
    }
    for (std::size_t i = points_.size(); i-- > first + 1;) area_[up_[i]] += area_[i];
  }

  // The turn's trees, with the areas also stored in the network.
  FlowTrees Trees() {
    for (std::size_t i = 0; i < points_.size(); ++i) flow_.area[points_[i]] = area_[i];
    scratch_.resize(points_.size());
    return {points_, up_, area_, direction_, scratch_};
  }

 private:
  struct Pending {
    std::int32_t point;
    std::int32_t up;  // the position of its receiver among the turn's points
    std::uint8_t direction;
  };

  const FlowGrid& grid_;
  FlowNetwork& flow_;
  std::vector<Pending> stack_;
  std::vector<std::int32_t> points_;
  std::vector<std::int32_t> up_;
  std::vector<std::uint32_t> area_;
  std::vector<std::uint8_t> direction_;
  std::vector<float> scratch_;
};

}  // namespace

void RouteFlow(const FlowGrid& grid, const float* heights, const std::uint8_t* outlets, FlowNetwork& flow,
               const FlowTreesVisitor& onTrees) {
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

  // Each point's donors: the neighbours whose receiver lies the opposite way.
  flow.donors.assign(cells, 0);
  auto donors = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < grid.points; ++y) {
        const std::int32_t p = grid.Index(x, y);
        const bool inner = grid.Inner(x, y);
        unsigned mask = 0;
        for (int k = 0; k < 8; ++k) {
          const std::int32_t q = inner ? p + grid.Offset(k) : grid.Neighbour(x, y, k);
          if (q >= 0 && flow.direction[q] == ((k + 4) & 7)) mask |= 1u << k;
        }
        flow.donors[p] = static_cast<std::uint8_t>(mask);
      }
    }
  };
  InBandsOnBothCores(grid.points - 1, kColumnsPerBand, donors, [](int, int) { YieldToUserInterface(); });

  // The roots of the trees, in cell order.
  std::vector<std::int32_t> roots;
  for (int x = 0; x < grid.points; ++x) {
    YieldToUserInterface();
    for (int y = 0; y < grid.points; ++y)
      if (flow.direction[grid.Index(x, y)] == 8) roots.push_back(grid.Index(x, y));
  }

  // The trees, a few roots at a time to whichever core comes first: the
  // calling thread into the order, the helper into an order of its own that
  // follows. Each tree is walked by one core, so the areas do not depend on
  // which.
  flow.order.clear();
  flow.order.reserve(grid.Points());
  std::vector<std::int32_t> helperOrder;
  std::atomic<std::size_t> nextRoot{0};
  auto part = [&](std::vector<std::int32_t>& order, bool onCallingThread, std::stop_token stop) {
    TreeWalker walker(grid, flow);
    YieldCounter yield;
    auto tick = [&] {
      if (onCallingThread) yield.Tick();
    };
    for (;;) {
      if (stop.stop_requested()) return;
      const std::size_t from = nextRoot.fetch_add(kRootsPerTurn, std::memory_order_relaxed);
      if (from >= roots.size()) return;
      const std::size_t to = std::min(roots.size(), from + kRootsPerTurn);
      walker.StartTurn();
      for (std::size_t r = from; r < to; ++r) walker.Walk(roots[r], tick);
      const FlowTrees trees = walker.Trees();
      order.insert(order.end(), trees.points.begin(), trees.points.end());
      if (onTrees) onTrees(trees);
    }
  };
  if (SecondCoreAvailable()) {
    ShareWithHelperThread([&](std::stop_token stop) { part(helperOrder, false, stop); },
                          [&](std::stop_token stop) { part(flow.order, true, stop); });
  } else {
    part(flow.order, true, {});
  }
  flow.split = flow.order.size();
  flow.order.insert(flow.order.end(), helperOrder.begin(), helperOrder.end());
}

void OnBothTreeParts(const FlowNetwork& flow,
                     const std::function<void(std::span<const std::int32_t> part, bool onCallingThread)>& work) {
  const std::span<const std::int32_t> all(flow.order);
  if (!SecondCoreAvailable()) {
    work(all, true);
    return;
  }
  ShareWithHelperThread([&](std::stop_token) { work(all.subspan(flow.split), false); },
                        [&](std::stop_token) { work(all.first(flow.split), true); });
}

}  // namespace landscape
