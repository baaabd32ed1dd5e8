// Slope limit: thermal erosion. Where the ground between two neighbours is
// steeper than the talus angle, material slides down until it is not.
//
// A point with an over-steep lower neighbour gives its lower neighbours
// beyond the talus angle somewhat more than brings the steepest of them back
// to it, shared in proportion to their excess heights (above what the angle
// allows); what one point gives the other takes at once, so the sum of the
// heights stays (up to the rounding of each new height) and material can run
// down a long slope within one sweep. A pass sweeps the map in two opposite
// diagonal directions, the next pass in the other two, so that material runs
// down a slope facing any way within two passes.
//
// For both cores the columns are cut into stripes of a fixed width: the even
// stripes are swept first, then the odd ones. A stripe touches only its own
// columns and the one on either side, which belong to stripes of the other
// parity, so the stripes of one parity can run in any order and on any
// number of cores with the same result.
//
// Steep ground is rare, so a sweep visits only the blocks of the map that it
// can find steep: those within a block of a height changed in the sweep
// before (every block in the first). Elsewhere no point is steep enough
// to move material, since none did when the block was last visited and nothing
// near it has moved since.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/flow_routing.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/slope_limit.h"

namespace landscape {
namespace {

// A point moves material once a slope from it exceeds the talus angle by more
// than this, in degrees: below it, the rounding of the heights alone would
// keep points on a settled slope trading crumbs for ever.
constexpr long double kTriggerDegrees = 0.1L;
// Passes stop once no slope exceeds the talus angle by more than this, in degrees...
constexpr long double kToleranceDegrees = 0.5L;
// ... or after this many.
constexpr int kMostPasses = 50;
// How much more than would bring the steepest neighbour back to the talus
// angle a point gives: material then reaches the foot of a long slope in far
// fewer sweeps. Below 2, so that a pair cannot swap which of the two is the
// steeper unless its excess was several times the talus height.
constexpr long double kOverRelaxation = 1.6L;
// Columns per stripe.
constexpr int kStripeWidth = 64;
// Points per side of a block; a stripe is two blocks wide.
constexpr int kBlockSide = 32;

long double Radians(long double degrees) { return degrees * std::numbers::pi_v<long double> / 180.0L; }

// A single that every drop below it is surely below limit by, however the
// single difference of two heights was rounded (by at most 2^-24 of itself):
// so the drops the extended test would pass can be skipped in singles.
float SurelyBelow(long double limit) { return static_cast<float>(limit * (1.0L - 0x1p-20L)); }

class SlopeLimiter {
 public:
  SlopeLimiter(const FlowGrid& grid, float* heights, const std::array<long double, 8>& talus,
               const std::array<long double, 8>& trigger, const std::array<long double, 8>& tolerated)
      : grid_(grid),
        h_(heights),
        talus_(talus),
        trigger_(trigger),
        tolerated_(tolerated),
        blocks_((grid.points + kBlockSide - 1) / kBlockSide),
        active_(static_cast<std::size_t>(blocks_) * blocks_, 1),
        changed_(static_cast<std::size_t>(blocks_) * blocks_) {
    for (int k = 0; k < 8; ++k) {
      quietTrigger_[k] = SurelyBelow(trigger[k]);
      quietTolerated_[k] = SurelyBelow(tolerated[k]);
    }
  }

  int Stripes() const { return (grid_.points + kStripeWidth - 1) / kStripeWidth; }

  // Whether a slope in the active blocks of columns from .. to - 1 exceeds
  // the tolerated angle; reads only.
  bool AnyBeyondTolerance(int from, int to) const {
    for (int x = from; x < to; ++x)
      for (int by = 0; by < blocks_; ++by) {
        if (!Active(x / kBlockSide, by)) continue;
        for (int y = by * kBlockSide; y < std::min(grid_.points, (by + 1) * kBlockSide); ++y)
          if (BeyondTolerance(x, y)) return true;
      }
    return false;
  }

  // Sweeps the active blocks of stripe s in direction 0 .. 3 (the four
  // diagonal directions).
  void Sweep(int s, int direction) {
    const int from = s * kStripeWidth, to = std::min(grid_.points, from + kStripeWidth);
    const bool xUp = direction % 2 == 0, yUp = direction / 2 % 2 == 0;
    for (int i = 0; i < to - from; ++i) {
      const int x = xUp ? from + i : to - 1 - i;
      for (int b = 0; b < blocks_; ++b) {
        const int by = yUp ? b : blocks_ - 1 - b;
        if (!Active(x / kBlockSide, by)) continue;
        const int low = by * kBlockSide, high = std::min(grid_.points, low + kBlockSide);
        for (int j = 0; j < high - low; ++j) Settle(x, yUp ? low + j : high - 1 - j);
      }
    }
  }

  // After a sweep: the blocks the next one visits, those within a block of a
  // change. Whether any are left.
  bool NextActive() {
    bool any = false;
    for (int bx = 0; bx < blocks_; ++bx)
      for (int by = 0; by < blocks_; ++by) {
        bool near = false;
        for (int dx = -1; dx <= 1 && !near; ++dx)
          for (int dy = -1; dy <= 1 && !near; ++dy) {
            int nx = bx + dx, ny = by + dy;
            if (grid_.cyclic) {
              nx = (nx + blocks_) % blocks_;
              ny = (ny + blocks_) % blocks_;
            } else if (nx < 0 || ny < 0 || nx >= blocks_ || ny >= blocks_) {
              continue;
            }
            near = changed_[static_cast<std::size_t>(nx) * blocks_ + ny].load(std::memory_order_relaxed) != 0;
          }
        active_[static_cast<std::size_t>(bx) * blocks_ + by] = near;
        any = any || near;
      }
    for (auto& c : changed_) c.store(0, std::memory_order_relaxed);
    return any;
  }

 private:
  void Neighbours(int x, int y, std::int32_t (&q)[8]) const {
    const std::int32_t p = grid_.Index(x, y);
    if (grid_.Inner(x, y)) {
      for (int k = 0; k < 8; ++k) q[k] = p + grid_.Offset(k);
    } else {
      for (int k = 0; k < 8; ++k) q[k] = grid_.Neighbour(x, y, k);
    }
  }

  bool Active(int bx, int by) const { return active_[static_cast<std::size_t>(bx) * blocks_ + by] != 0; }
  // Notes a change of cell c. Both cores may note one in the same block.
  void Changed(std::int32_t c) {
    const int x = c / grid_.stride, y = c % grid_.stride;
    changed_[static_cast<std::size_t>(x / kBlockSide) * blocks_ + y / kBlockSide].store(1, std::memory_order_relaxed);
  }

  bool BeyondTolerance(int x, int y) const {
    std::int32_t q[8];
    Neighbours(x, y, q);
    const std::int32_t p = grid_.Index(x, y);
    for (int k = 0; k < 8; ++k) {
      if (q[k] < 0 || h_[p] - h_[q[k]] < quietTolerated_[k]) continue;
      if (static_cast<long double>(h_[p]) - h_[q[k]] > tolerated_[k]) return true;
    }
    return false;
  }

  // Moves material from point (x, y) down to its over-steep neighbours.
  void Settle(int x, int y) {
    std::int32_t q[8];
    Neighbours(x, y, q);
    const std::int32_t p = grid_.Index(x, y);
    bool steep = false;
    for (int k = 0; k < 8; ++k)
      if (q[k] >= 0 && !(h_[p] - h_[q[k]] < quietTrigger_[k]) &&
          static_cast<long double>(h_[p]) - h_[q[k]] > trigger_[k])
        steep = true;
    if (!steep) return;
    long double excess[8];
    long double total = 0, largest = 0;
    const long double here = h_[p];
    for (int k = 0; k < 8; ++k) {
      excess[k] = q[k] < 0 ? 0 : here - h_[q[k]] - talus_[k];
      if (excess[k] > 0) {
        total += excess[k];
        largest = std::max(largest, excess[k]);
      } else {
        excess[k] = 0;
      }
    }
    if (!(total > 0)) return;
    const long double given = kOverRelaxation * largest * total / (total + largest);
    for (int k = 0; k < 8; ++k) {
      if (!(excess[k] > 0)) continue;
      h_[q[k]] = static_cast<float>(h_[q[k]] + given * excess[k] / total);
      Changed(q[k]);
    }
    h_[p] = static_cast<float>(here - given);
    Changed(p);
  }

  const FlowGrid& grid_;
  float* h_;
  const std::array<long double, 8>& talus_;
  const std::array<long double, 8>& trigger_;
  const std::array<long double, 8>& tolerated_;
  float quietTrigger_[8];
  float quietTolerated_[8];
  int blocks_;  // per side
  std::vector<std::uint8_t> active_;  // per block: visited in this sweep
  std::vector<std::atomic<std::uint8_t>> changed_;  // per block: a height changed in this sweep
};

}  // namespace

std::array<long double, 8> TalusHeights(const TGLCoordinates& scale, long double degrees) {
  // The frame the mesh and the view use: Scale x per column, y per row and
  // z / 128 per height unit.
  std::array<long double, 8> heights{};
  const long double perUnit = static_cast<long double>(scale.z) / 128.0L;
  for (int k = 0; k < 8; ++k) {
    const long double dx = NeighbourTable[k].di * static_cast<long double>(scale.x);
    const long double dy = NeighbourTable[k].dj * static_cast<long double>(scale.y);
    heights[k] = std::tan(Radians(degrees)) * std::sqrt(dx * dx + dy * dy) / perUnit;
  }
  return heights;
}

void tGLCustomRandomHDS::LimitSlopes() {
  TaskName = "Slope limit";
  TaskProgress = 0;
  if (MapSize < 2 || !(TalusAngle > 0)) return;
  const FlowGrid grid = FlowGridOf(MapSize, Cyclic());
  const std::array<long double, 8> talus = TalusHeights(RendererScale(), TalusAngle);
  const std::array<long double, 8> tolerated = TalusHeights(RendererScale(), TalusAngle + kToleranceDegrees);
  const std::array<long double, 8> trigger = TalusHeights(RendererScale(), TalusAngle + kTriggerDegrees);
  SlopeLimiter limiter(grid, HeightMap.Data(), talus, trigger, tolerated);
  const int stripes = limiter.Stripes();

  for (int pass = 0; pass < kMostPasses; ++pass) {
    TaskProgress = PercentageOf(pass, kMostPasses);
    std::atomic<bool> beyond{false};
    InBandsOnBothCores(
        grid.points - 1, 2 * kStripeWidth,
        [&](int from, int to) {
          if (!beyond.load(std::memory_order_relaxed) && limiter.AnyBeyondTolerance(from, to))
            beyond.store(true, std::memory_order_relaxed);
        },
        [](int, int) { YieldToUserInterface(); });
    if (!beyond.load()) break;
    bool moving = true;
    // Two opposite diagonal directions a pass, the other two in the next.
    const int directions[2][2] = {{0, 3}, {1, 2}};
    for (int sweep = 0; sweep < 2 && moving; ++sweep) {
      const int direction = directions[pass % 2][sweep];
      for (int parity = 0; parity < 2; ++parity) {
        // Two stripes of the parity at a time, one on each core, then a yield.
        const int count = (stripes - parity + 1) / 2;
        for (int first = 0; first < count; first += 2) {
          OnBothCores(first, std::min(count, first + 2), 1, [&](int from, int to) {
            for (int k = from; k < to; ++k) limiter.Sweep(parity + 2 * k, direction);
          });
          YieldToUserInterface();
        }
      }
      moving = limiter.NextActive();
    }
    if (!moving) break;
  }
  TaskProgress = 100;
}

}  // namespace landscape
