// Slope limit: thermal erosion. Where the ground between two neighbours is
// steeper than the talus angle, material slides down until no slope is.
//
// Material sliding one neighbour at a time moves like heat: on a rough map
// at a low talus angle it must travel hundreds of points, and a few dozen
// passes of local moves leave most of the steep ground steep. So the ground
// settles in one go to a surface at the angle of repose, zone by zone:
//
// - the lower envelope u is the highest surface that nowhere exceeds the
//   talus angle and lies at or below the ground: the crests cut back to it;
// - the upper envelope w is the lowest such surface at or above the ground:
//   the hollows filled up to it;
// - where the ground holds the angle, and nothing steep reaches it, u = w =
//   the ground. The other points form the steep zones (joined through
//   neighbours); each settles to clamp((u + w) / 2 + c, u, w), with the one
//   level c that keeps the zone's sum of heights.
//
// Every surface in that formula holds the talus angle, and so does their
// clamp; at a zone's edge u = w = the ground, so the zones join the ground
// around them without a step. What a zone loses from its crests (where it
// ends above c) it gains in its hollows (where it ends below c): material
// moves down, and within the zone it came from.
//
// The envelopes are the fixed points of u := min(u, u' + t) and w := max(w,
// w' - t) over the neighbours (t the talus height towards each). The
// relaxation runs in sweeps over the map in the four diagonal orders until a
// sweep changes nothing; a sweep visits only the blocks within a block of a
// change in the sweep before. Rounding to singles is monotone, so the fixed
// point does not depend on the order of the updates. The two envelopes are
// relaxed at once, one on each core.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/flow_routing.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/slope_limit.h"

namespace landscape {
namespace {

// The helper's way out of an envelope when the calling side has failed.
struct StepStopped {};

// Points per side of a block that the envelopes' sweeps visit or skip whole.
constexpr int kBlockSide = 32;

long double Radians(long double degrees) { return degrees * std::numbers::pi_v<long double> / 180.0L; }

// The lower (Sign -1) or upper (Sign +1) envelope of the heights that holds
// the talus heights, relaxed in place.
class Envelope {
 public:
  Envelope(const FlowGrid& grid, const std::array<long double, 8>& talus, std::vector<float>& surface, int sign)
      : grid_(grid),
        surface_(surface),
        sign_(sign),
        blocks_((grid.points + kBlockSide - 1) / kBlockSide),
        active_(static_cast<std::size_t>(blocks_) * blocks_, 1),
        changed_(static_cast<std::size_t>(blocks_) * blocks_, 0) {
    for (int k = 0; k < 8; ++k) step_[k] = static_cast<float>(talus[k]);
  }

  // Sweeps until one changes nothing. atEachColumn(), once a column, may
  // yield or throw to stop.
  template <typename AtEachColumn>
  void Relax(AtEachColumn&& atEachColumn) {
    for (int sweep = 0;; ++sweep) {
      Sweep(sweep % 4, atEachColumn);
      if (!NextActive()) return;
    }
  }

 private:
  // One sweep in direction 0 .. 3 (x and y each up or down) over the active blocks.
  template <typename AtEachColumn>
  void Sweep(int direction, AtEachColumn& atEachColumn) {
    const bool xUp = direction % 2 == 0, yUp = direction / 2 == 0;
    const int n = grid_.points;
    for (int i = 0; i < n; ++i) {
      atEachColumn();
      const int x = xUp ? i : n - 1 - i;
      for (int b = 0; b < blocks_; ++b) {
        const int by = yUp ? b : blocks_ - 1 - b;
        if (!active_[static_cast<std::size_t>(x / kBlockSide) * blocks_ + by]) continue;
        const int low = by * kBlockSide, high = std::min(n, low + kBlockSide);
        bool changed = false;
        for (int j = 0; j < high - low; ++j) changed |= Relax(x, yUp ? low + j : high - 1 - j);
        if (changed) changed_[static_cast<std::size_t>(x / kBlockSide) * blocks_ + by] = 1;
      }
    }
  }

  // u := min(u, u' + t) (w := max(w, w' - t)) at point (x, y); whether it changed.
  bool Relax(int x, int y) {
    float* s = surface_.data();
    const std::int32_t p = grid_.Index(x, y);
    float best = s[p];
    const bool inner = grid_.Inner(x, y);
    if (sign_ < 0) {
      for (int k = 0; k < 8; ++k) {
        const std::int32_t q = inner ? p + grid_.Offset(k) : grid_.Neighbour(x, y, k);
        if (q >= 0) best = std::min(best, s[q] + step_[k]);
      }
    } else {
      for (int k = 0; k < 8; ++k) {
        const std::int32_t q = inner ? p + grid_.Offset(k) : grid_.Neighbour(x, y, k);
        if (q >= 0) best = std::max(best, s[q] - step_[k]);
      }
    }
    if (best == s[p]) return false;
    s[p] = best;
    return true;
  }

  // The blocks the next sweep visits: those within a block of a change.
  // Whether there are any.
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
            near = changed_[static_cast<std::size_t>(nx) * blocks_ + ny] != 0;
          }
        active_[static_cast<std::size_t>(bx) * blocks_ + by] = near;
        any = any || near;
      }
    std::fill(changed_.begin(), changed_.end(), 0);
    return any;
  }

  const FlowGrid& grid_;
  std::vector<float>& surface_;
  int sign_;
  float step_[8];
  int blocks_;  // per side
  std::vector<std::uint8_t> active_;   // per block: visited in this sweep
  std::vector<std::uint8_t> changed_;  // per block: a point changed in this sweep
};

// The steep zones: the points where lower < upper, joined through neighbours,
// each zone's points listed together. Yields once a column.
struct SteepZones {
  std::vector<std::int32_t> points;  // zone by zone
  std::vector<std::size_t> start;    // zone z holds points[start[z] .. start[z + 1])
};

SteepZones FindSteepZones(const FlowGrid& grid, const std::vector<float>& lower, const std::vector<float>& upper) {
  SteepZones zones;
  std::vector<std::uint8_t> seen(grid.Cells(), 0);
  zones.start.push_back(0);
  for (int x = 0; x < grid.points; ++x) {
    YieldToUserInterface();
    for (int y = 0; y < grid.points; ++y) {
      const std::int32_t first = grid.Index(x, y);
      if (seen[first] || !(lower[first] < upper[first])) continue;
      // Breadth first from the zone's first point in cell order.
      seen[first] = 1;
      std::size_t next = zones.points.size();
      zones.points.push_back(first);
      while (next < zones.points.size()) {
        const std::int32_t p = zones.points[next++];
        const int px = grid.Column(p), py = p - px * grid.stride;
        const bool inner = grid.Inner(px, py);
        for (int k = 0; k < 8; ++k) {
          const std::int32_t q = inner ? p + grid.Offset(k) : grid.Neighbour(px, py, k);
          if (q < 0 || seen[q] || !(lower[q] < upper[q])) continue;
          seen[q] = 1;
          zones.points.push_back(q);
        }
      }
      zones.start.push_back(zones.points.size());
    }
  }
  return zones;
}

// The level s >= 0 at which the sum of min(s, r) over the half-ranges r
// reaches target (0 <= target <= their sum): a selection that halves the
// half-ranges still in question at each round, linear in their number.
// Reorders half.
long double LevelReaching(std::vector<long double>& half, long double target) {
  long double below = 0;  // the sum of the half-ranges known to lie under the level
  std::size_t above = 0;  // the number known to reach it
  auto from = half.begin(), to = half.end();
  while (from != to) {
    const auto middle = from + (to - from) / 2;
    std::nth_element(from, middle, to);
    const long double pivot = *middle;
    long double lower = 0;  // the half-ranges in question before middle, none above pivot
    for (auto it = from; it != middle; ++it) lower += *it;
    const long double atPivot = below + lower + pivot * static_cast<long double>((to - middle) + above);
    if (atPivot >= target) {
      above += static_cast<std::size_t>(to - middle);  // the level is at most pivot
      to = middle;
    } else {
      below += lower + pivot;  // the level lies above pivot
      from = middle + 1;
    }
  }
  if (above == 0) return half.empty() ? 0 : *std::max_element(half.begin(), half.end());
  return (target - below) / static_cast<long double>(above);
}

// Settles each zone to clamp((u + w) / 2 + c, u, w) with the zone's sum of
// heights kept. Yields once a zone and every few thousand points.
void SettleZones(const SteepZones& zones, float* heights, const std::vector<float>& lower,
                 const std::vector<float>& upper) {
  std::vector<long double> half;
  std::size_t sinceYield = 0;
  for (std::size_t z = 0; z + 1 < zones.start.size(); ++z) {
    YieldToUserInterface();
    const std::size_t from = zones.start[z], to = zones.start[z + 1];
    // The heights above the middle surface, and the half-ranges around it.
    long double above = 0;
    half.clear();
    for (std::size_t i = from; i < to; ++i) {
      const std::int32_t p = zones.points[i];
      const long double middle = (static_cast<long double>(lower[p]) + upper[p]) / 2;
      above += heights[p] - middle;
      half.push_back((static_cast<long double>(upper[p]) - lower[p]) / 2);
    }
    // The sum of clamp(c, -r, r) is odd in c: the level for |above|, signed.
    const long double level = std::copysign(LevelReaching(half, std::fabs(above)), above);
    for (std::size_t i = from; i < to; ++i) {
      const std::int32_t p = zones.points[i];
      const long double middle = (static_cast<long double>(lower[p]) + upper[p]) / 2;
      const long double r = (static_cast<long double>(upper[p]) - lower[p]) / 2;
      heights[p] = static_cast<float>(middle + std::clamp(level, -r, r));
      if (++sinceYield == 4096) {
        sinceYield = 0;
        YieldToUserInterface();
      }
    }
  }
}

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
  float* heights = HeightMap.Data();
  // The two envelopes at once: the lower one on the helper thread, the upper
  // one here, where the yields are.
  std::vector<float> lower(heights, heights + grid.Cells());
  std::vector<float> upper(heights, heights + grid.Cells());
  auto relaxLower = [&](std::stop_token stop) {
    Envelope(grid, talus, lower, -1).Relax([&] {
      if (stop.stop_requested()) throw StepStopped();
    });
  };
  auto relaxUpper = [&](std::stop_token) { Envelope(grid, talus, upper, +1).Relax([] { YieldToUserInterface(); }); };
  if (SecondCoreAvailable()) {
    // The helper stops only once the calling side has failed, whose failure
    // is the one passed on.
    ShareWithHelperThread(relaxLower, relaxUpper);
  } else {
    relaxLower({});
    relaxUpper({});
  }
  TaskProgress = 60;
  const SteepZones zones = FindSteepZones(grid, lower, upper);
  TaskProgress = 75;
  SettleZones(zones, heights, lower, upper);
  TaskProgress = 100;
}

}  // namespace landscape
