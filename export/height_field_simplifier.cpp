#include "export/height_field_simplifier.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace exporting {
namespace {

// The triangles are simplified in passes, as meshoptimizer does: each pass
// finds every point's cheapest way out, sorts them, and takes out points in
// that order while their triangles are still those the pass started with. A
// pass goes no further than this many times the error of the collapse that
// would reach the budget if none were skipped, so the order stays close to
// that of one collapse at a time.
constexpr float kPassErrorReach = 1.5f;
// Marks a triangle that a collapse removed, until the pass's end drops it.
constexpr std::uint32_t kRemoved = std::numeric_limits<std::uint32_t>::max();

// The area-weighted sum of squared distances to planes, as a function of a
// position p: p'Ap + 2b'p + c, A symmetric.
struct Quadric {
  double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0, x = 0, y = 0, z = 0, c = 0;

  void Add(const Quadric& q) {
    xx += q.xx, xy += q.xy, xz += q.xz, yy += q.yy, yz += q.yz, zz += q.zz;
    x += q.x, y += q.y, z += q.z, c += q.c;
  }
  double At(const float* p) const {
    const double px = p[0], py = p[1], pz = p[2];
    return px * (xx * px + 2 * (xy * py + xz * pz + x)) + py * (yy * py + 2 * (yz * pz + y)) +
           pz * (zz * pz + 2 * z) + c;
  }
};

// The plane through a triangle's corners, weighted by its area.
Quadric PlaneQuadric(const float* a, const float* b, const float* c) {
  const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double e2[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0) || !std::isfinite(length)) return {};
  for (double& k : n) k /= length;
  const double d = -(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
  const double w = length / 2;
  return {w * n[0] * n[0], w * n[0] * n[1], w * n[0] * n[2], w * n[1] * n[1], w * n[1] * n[2], w * n[2] * n[2],
          w * n[0] * d,    w * n[1] * d,    w * n[2] * d,    w * d * d};
}

// Twice the area of triangle a, b, c seen from above, positive when its
// corners run counter-clockwise (the y of (b - a) x (c - a), x along I and z
// along J). Exact: grid points are whole numbers.
std::int64_t AreaFromAbove(GridPoint a, GridPoint b, GridPoint c) {
  return static_cast<std::int64_t>(b.J - a.J) * (c.I - a.I) - static_cast<std::int64_t>(b.I - a.I) * (c.J - a.J);
}

bool OnBorder(GridPoint p, int side) { return p.I == 0 || p.J == 0 || p.I == side - 1 || p.J == side - 1; }

// Taking point From out onto its neighbour To, and what that costs.
struct Collapse {
  float Cost;
  std::uint32_t From, To;
};

// The cost's bits order non-negative floats as the floats themselves.
std::uint32_t SortKey(float cost) { return std::bit_cast<std::uint32_t>(cost); }

// Sorts by cost, keeping the order of equal costs: a radix sort over the
// cost's bits, eleven at a time.
void SortByCost(std::vector<Collapse>& collapses, std::vector<Collapse>& scratch) {
  scratch.resize(collapses.size());
  for (int shift = 0; shift < 32; shift += 11) {
    std::array<std::uint32_t, 2048> start{};
    for (const Collapse& c : collapses) ++start[(SortKey(c.Cost) >> shift) & 2047];
    std::uint32_t sum = 0;
    for (std::uint32_t& s : start) sum += std::exchange(s, sum);
    for (const Collapse& c : collapses) scratch[start[(SortKey(c.Cost) >> shift) & 2047]++] = c;
    collapses.swap(scratch);
  }
}

}  // namespace

struct HeightFieldSimplifier::Work {
  // Readies the work for a mesh: its triangles, each point's quadric (the
  // planes of the triangles around it) and whether it is locked.
  void Start(const std::uint32_t* indices, std::size_t indexCount, const float* positions, const GridPoint* points,
             std::size_t vertexCount, int side) {
    triangles_.assign(indices, indices + indexCount);
    positions_ = positions;
    points_ = points;
    quadrics_.assign(vertexCount, Quadric{});
    for (std::size_t t = 0; t < triangles_.size(); t += 3) {
      const std::uint32_t* c = &triangles_[t];
      const Quadric q = PlaneQuadric(Position(c[0]), Position(c[1]), Position(c[2]));
      for (int k = 0; k < 3; ++k) quadrics_[c[k]].Add(q);
    }
    locked_.resize(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v) locked_[v] = OnBorder(points[v], side);
    changed_.assign(vertexCount, 0);
    changedList_.clear();
    cheapest_.assign(vertexCount, Collapse{0, 0, kNone});
    firstIncident_.resize(vertexCount + 1);
  }

  // Takes points out, pass after pass, until at most maxTriangles remain or
  // none can come out.
  void Run(std::size_t maxTriangles, const std::function<void()>& betweenPasses) {
    bool firstPass = true;
    while (TriangleCount() > maxTriangles) {
      FindIncidentTriangles();
      // A point's cheapest collapse stays as it was while its triangles do:
      // the neighbours, their places and the point's quadric are the same.
      if (firstPass) {
        for (std::uint32_t v = 0; v < locked_.size(); ++v) FindCheapestCollapse(v);
        firstPass = false;
      } else {
        for (const std::uint32_t v : changedList_) FindCheapestCollapse(v);
      }
      collapses_.clear();
      for (const Collapse& c : cheapest_)
        if (c.To != kNone) collapses_.push_back(c);
      if (collapses_.empty()) return;
      SortByCost(collapses_, scratch_);
      const std::size_t goal = (TriangleCount() - maxTriangles + 1) / 2;  // two triangles a point
      const float reach = goal < collapses_.size() ? kPassErrorReach * collapses_[goal].Cost
                                                   : std::numeric_limits<float>::infinity();
      for (const std::uint32_t v : changedList_) changed_[v] = 0;
      changedList_.clear();
      std::size_t remaining = TriangleCount();
      for (const Collapse& c : collapses_) {
        if (remaining <= maxTriangles || c.Cost > reach) break;
        // A point whose triangles another collapse of this pass changed
        // waits for the next pass, which sees them as they are.
        if (changed_[c.From]) continue;
        remaining -= Apply(c);
      }
      DropRemovedTriangles();
      if (betweenPasses) betweenPasses();
    }
  }

  const std::vector<std::uint32_t>& Triangles() const { return triangles_; }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  std::size_t TriangleCount() const { return triangles_.size() / 3; }
  const float* Position(std::uint32_t v) const { return positions_ + 3 * static_cast<std::size_t>(v); }

  // For each point, the triangles around it, as the pass begins.
  void FindIncidentTriangles() {
    std::fill(firstIncident_.begin(), firstIncident_.end(), 0);
    for (const std::uint32_t v : triangles_) ++firstIncident_[v + 1];
    for (std::size_t v = 1; v < firstIncident_.size(); ++v) firstIncident_[v] += firstIncident_[v - 1];
    incident_.resize(triangles_.size());
    cursor_.assign(firstIncident_.begin(), firstIncident_.end() - 1);
    for (std::size_t k = 0; k < triangles_.size(); ++k)
      incident_[cursor_[triangles_[k]]++] = static_cast<std::uint32_t>(k / 3);
  }

  // The corners of triangle t that follow v, counter-clockwise.
  void Following(std::uint32_t t, std::uint32_t v, std::uint32_t& a, std::uint32_t& b) const {
    const std::uint32_t* c = &triangles_[3 * static_cast<std::size_t>(t)];
    const int k = c[0] == v ? 0 : c[1] == v ? 1 : 2;
    a = c[(k + 1) % 3], b = c[(k + 2) % 3];
  }

  // Whether taking from out onto to leaves each of from's other triangles
  // counter-clockwise with an area seen from above. With from inside the
  // mesh, they then cover the same ground as before, once: the triangles
  // fanned from to over the polygon around from add up to its area, and with
  // none turned over none can overlap another.
  bool KeepsTrianglesUnfolded(std::uint32_t from, std::uint32_t to) const {
    for (std::uint32_t k = firstIncident_[from]; k < firstIncident_[from + 1]; ++k) {
      std::uint32_t a, b;
      Following(incident_[k], from, a, b);
      if (a == to || b == to) continue;  // removed by the collapse
      if (AreaFromAbove(points_[to], points_[a], points_[b]) <= 0) return false;
    }
    return true;
  }

  // Point from's cheapest collapse that keeps its triangles unfolded, into
  // cheapest_[from] (To kNone when there is none, or from is locked or gone).
  void FindCheapestCollapse(std::uint32_t from) {
    Collapse& cheapest = cheapest_[from];
    cheapest.To = kNone;
    if (locked_[from]) return;
    // Each neighbour once: a point inside the mesh follows from in exactly
    // one of its triangles.
    options_.clear();
    for (std::uint32_t k = firstIncident_[from]; k < firstIncident_[from + 1]; ++k) {
      std::uint32_t a, b;
      Following(incident_[k], from, a, b);
      double cost = quadrics_[from].At(Position(a));
      if (!(cost >= 0)) cost = cost < 0 ? 0 : std::numeric_limits<float>::max();  // rounding; a NaN last
      options_.push_back({static_cast<float>(std::min<double>(cost, std::numeric_limits<float>::max())), from, a});
    }
    // Cheapest first, the lower number first among equals.
    for (std::size_t tried = 0; tried < options_.size(); ++tried) {
      std::size_t best = tried;
      for (std::size_t k = tried + 1; k < options_.size(); ++k) {
        const Collapse& x = options_[k];
        if (x.Cost < options_[best].Cost || (x.Cost == options_[best].Cost && x.To < options_[best].To)) best = k;
      }
      std::swap(options_[tried], options_[best]);
      if (KeepsTrianglesUnfolded(from, options_[tried].To)) {
        cheapest = options_[tried];
        return;
      }
    }
  }

  void MarkChanged(std::uint32_t v) {
    if (changed_[v]) return;
    changed_[v] = 1;
    changedList_.push_back(v);
  }

  // Takes c.From out onto c.To; returns the number of triangles removed.
  std::size_t Apply(const Collapse& c) {
    std::size_t removed = 0;
    for (std::uint32_t k = firstIncident_[c.From]; k < firstIncident_[c.From + 1]; ++k) {
      std::uint32_t* corners = &triangles_[3 * static_cast<std::size_t>(incident_[k])];
      for (int n = 0; n < 3; ++n) MarkChanged(corners[n]);
      if (corners[0] == c.To || corners[1] == c.To || corners[2] == c.To) {
        corners[0] = corners[1] = corners[2] = kRemoved;
        ++removed;
      } else {
        for (int n = 0; n < 3; ++n)
          if (corners[n] == c.From) corners[n] = c.To;
      }
    }
    quadrics_[c.To].Add(quadrics_[c.From]);
    locked_[c.From] = 1;  // gone: never collapsed again
    return removed;
  }

  void DropRemovedTriangles() {
    std::size_t kept = 0;
    for (std::size_t t = 0; t < triangles_.size(); t += 3) {
      if (triangles_[t] == kRemoved) continue;
      for (int n = 0; n < 3; ++n) triangles_[kept + n] = triangles_[t + n];
      kept += 3;
    }
    triangles_.resize(kept);
  }

  std::vector<std::uint32_t> triangles_;
  const float* positions_ = nullptr;
  const GridPoint* points_ = nullptr;
  std::vector<Quadric> quadrics_;
  std::vector<std::uint8_t> locked_, changed_;
  std::vector<std::uint32_t> changedList_;
  std::vector<std::uint32_t> firstIncident_, incident_, cursor_;
  std::vector<Collapse> cheapest_, collapses_, scratch_, options_;
};

HeightFieldSimplifier::HeightFieldSimplifier() : work_(std::make_unique<Work>()) {}
HeightFieldSimplifier::~HeightFieldSimplifier() = default;

std::size_t HeightFieldSimplifier::Simplify(std::uint32_t* destination, const std::uint32_t* indices,
                                            std::size_t indexCount, const float* positions, const GridPoint* points,
                                            std::size_t vertexCount, int side, std::size_t maxTriangles,
                                            const std::function<void()>& betweenPasses) {
  work_->Start(indices, indexCount, positions, points, vertexCount, side);
  work_->Run(maxTriangles, betweenPasses);
  const std::vector<std::uint32_t>& kept = work_->Triangles();
  std::copy(kept.begin(), kept.end(), destination);
  return kept.size();
}

}  // namespace exporting
