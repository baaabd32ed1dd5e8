#include "platform/gl/hidden_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/gl/int_math.h"

namespace platform::gl {
namespace {

// Directions around the eye: a bin is about a twelfth of a degree, near a
// pixel of the window's view.
constexpr int kBins = 4096;
constexpr double kBinsPerRadian = kBins / (2 * std::numbers::pi);
// A line of sight counts as blocked only this far (in slope) below the horizon,
// against rounding.
constexpr double kSlopeMargin = 1e-9;
// Near the eye the ground is bounded by nodes of one level; more of them per
// side than this and the test is not worth it.
constexpr long long kMostNodesAroundEye = 4;
// Grid points near the eye looked at one by one at most.
constexpr double kMostPointsAroundEye = 4096;

// A piece as seen across the ground from the eye: its footprint (scene x, z)
// and the scene heights of its ground.
struct Footprint {
  double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  double low = 0, high = 0;
  double nearest = 0, farthest = 0;  // horizontal distances from the eye
};

// Bin position of an azimuth in [-pi, pi] (a whole number at a bin's start).
double BinPosition(double azimuth) { return (azimuth + std::numbers::pi) * kBinsPerRadian; }
double AzimuthOfBin(long long bin) { return static_cast<double>(bin) / kBinsPerRadian - std::numbers::pi; }
int Wrapped(long long bin) { return static_cast<int>(FloorMod(bin, kBins)); }
// An angle in (-pi, pi].
double Turned(double a) {
  while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
  while (a <= -std::numbers::pi) a += 2 * std::numbers::pi;
  return a;
}

class Horizon {
 public:
  Horizon(const HiddenPiecesInput& in) : in_(in), horizon_(kBins, -std::numeric_limits<double>::infinity()) {}

  // Whether every line of sight to the footprint's ground passes below the
  // horizon gathered so far.
  bool Hides(const Footprint& f) const {
    const double rise = f.high - in_.eye.y;
    const double slope = rise >= 0 ? rise / f.nearest : rise / f.farthest;
    long long first, last;
    Span(f, first, last);
    for (long long b = first; b <= last; ++b)
      if (!(horizon_[static_cast<std::size_t>(Wrapped(b))] > slope + kSlopeMargin)) return false;
    return true;
  }

  // Raises the horizon with the ground of a footprint. Only lines of sight
  // through the disc inscribed in it count: each meets the disc at its
  // nearest approach to the centre, at a distance x with r cos(maximum bin
  // offset) <= x <= r, and passes below the ground there when its slope is
  // below (low - eye height) / x.
  void Add(const Footprint& f) {
    const double cx = (f.x0 + f.x1) / 2 - in_.eye.x, cz = (f.z0 + f.z1) / 2 - in_.eye.z;
    const double r = std::hypot(cx, cz), radius = std::min(f.x1 - f.x0, f.z1 - f.z0) / 2;
    if (!(r > radius)) return;
    const double centre = std::atan2(cz, cx), half = std::asin(radius / r);
    const long long first = static_cast<long long>(std::ceil(BinPosition(centre - half)));
    const long long last = static_cast<long long>(std::floor(BinPosition(centre + half))) - 1;
    const double rise = f.low - in_.eye.y;
    for (long long b = first; b <= last; ++b) {
      const double offset = std::max(std::abs(Turned(AzimuthOfBin(b) - centre)),
                                     std::abs(Turned(AzimuthOfBin(b + 1) - centre)));
      const double slope = rise >= 0 ? rise / r : rise / (r * std::cos(offset));
      double& h = horizon_[static_cast<std::size_t>(Wrapped(b))];
      h = std::max(h, slope);
    }
  }

 private:
  // The bins the footprint's directions touch (last may pass kBins; wrap it).
  void Span(const Footprint& f, long long& first, long long& last) const {
    const double cx = (f.x0 + f.x1) / 2 - in_.eye.x, cz = (f.z0 + f.z1) / 2 - in_.eye.z;
    const double centre = std::atan2(cz, cx);
    double lo = 0, hi = 0;
    for (const double x : {f.x0, f.x1})
      for (const double z : {f.z0, f.z1}) {
        const double a = Turned(std::atan2(z - in_.eye.z, x - in_.eye.x) - centre);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
      }
    first = static_cast<long long>(std::floor(BinPosition(centre + lo)));
    last = static_cast<long long>(std::floor(BinPosition(centre + hi)));
  }

  const HiddenPiecesInput& in_;
  std::vector<double> horizon_;  // per bin: the steepest blocked slope
};

// Whether the eye stands above the ground wherever a line of sight may meet it
// before the near plane, over the ground (a bounded one ends at its edges): the
// ground within horizontal reach rho of the eye.
bool EyeAboveGround(const HiddenPiecesInput& in) {
  const TerrainField& f = *in.field;
  const TerrainFrame& frame = in.frame;
  const double rho = in.nearCornerDistance;
  double cu, cv, ch;
  frame.GridOf(in.eye, cu, cv, ch);
  const double du = rho / std::abs(frame.axis.x), dv = rho / std::abs(frame.axis.z);
  // The grid points of every cell that reaches within rho.
  const double u0 = std::floor(cu - du), u1 = std::ceil(cu + du), v0 = std::floor(cv - dv), v1 = std::ceil(cv + dv);
  if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) return false;
  if (!f.Cyclic() && (u0 < f.OriginU() || v0 < f.OriginV() || u1 > f.OriginU() + static_cast<double>(f.SpanU()) ||
                      v1 > f.OriginV() + static_cast<double>(f.SpanV())))
    return false;
  const std::vector<LodLevel>& lod = *in.lod;
  float highest = std::numeric_limits<float>::lowest();
  // Where those points lie at the finest level, before it starts to morph, the
  // ground there is drawn from their heights alone.
  const double farthest = std::hypot(std::max(cu - u0, u1 - cu) * frame.axis.x, std::max(cv - v0, v1 - cv) * frame.axis.z);
  const double across = std::hypot(farthest, in.eyeGap);
  if (across <= lod.front().range && across < lod.front().morphStart && (u1 - u0) * (v1 - v0) <= kMostPointsAroundEye) {
    // Each cell's triangles (either diagonal) rise within rho of the eye by
    // at most rho times their steepest slope, and never above their corners.
    const double perU = 1 / std::abs(frame.axis.x), perV = 1 / std::abs(frame.axis.z);
    double top = -std::numeric_limits<double>::infinity();
    for (long long v = static_cast<long long>(v0); v < static_cast<long long>(v1); ++v)
      for (long long u = static_cast<long long>(u0); u < static_cast<long long>(u1); ++u) {
        const double h00 = f.Height(u, v), h10 = f.Height(u + 1, v), h01 = f.Height(u, v + 1),
                     h11 = f.Height(u + 1, v + 1);
        const double x = cu - static_cast<double>(u), y = cv - static_cast<double>(v);
        // Each triangle: its corners' highest, its height under the eye, its rise per grid step along u and v.
        const std::array<std::array<double, 4>, 4> triangles{{
            {std::max({h00, h10, h11}), h00 + (h10 - h00) * x + (h11 - h10) * y, h10 - h00, h11 - h10},
            {std::max({h00, h01, h11}), h00 + (h11 - h01) * x + (h01 - h00) * y, h11 - h01, h01 - h00},
            {std::max({h00, h10, h01}), h00 + (h10 - h00) * x + (h01 - h00) * y, h10 - h00, h01 - h00},
            {std::max({h10, h01, h11}), h11 + (h11 - h01) * (x - 1) + (h11 - h10) * (y - 1), h11 - h01, h11 - h10},
        }};
        for (const auto& t : triangles)
          top = std::max(top, std::min(t[0], t[1] + rho * std::hypot(t[2] * perU, t[3] * perV)));
      }
    return in.eye.y - rho > frame.axis.y * top;
  }
  // Otherwise ground within rho is drawn at a level no coarser than the first
  // whose range reaches past it, so the nodes of that level around the eye
  // bound its heights.
  const double reach = std::hypot(rho, in.eyeGap);
  int level = 0;
  while (level < static_cast<int>(lod.size()) && lod[static_cast<std::size_t>(level)].range < reach) ++level;
  if (level == static_cast<int>(lod.size())) return false;
  const long long side = static_cast<long long>(f.NodeGrid()) << level;
  const long long i0 = FloorDiv(static_cast<long long>(u0) - f.OriginU(), side);
  const long long i1 = FloorDiv(static_cast<long long>(u1) - f.OriginU(), side);
  const long long j0 = FloorDiv(static_cast<long long>(v0) - f.OriginV(), side);
  const long long j1 = FloorDiv(static_cast<long long>(v1) - f.OriginV(), side);
  if (i1 - i0 >= kMostNodesAroundEye || j1 - j0 >= kMostNodesAroundEye) return false;
  for (long long j = j0; j <= j1; ++j)
    for (long long i = i0; i <= i1; ++i) {
      float lo, hi;
      if (!f.NodeHeights(level, i, j, lo, hi)) continue;  // beyond the ground's end (on its edge)
      highest = std::max(highest, hi);
    }
  return in.eye.y - rho > frame.axis.y * highest;
}

}  // namespace

bool PieceHeights(const TerrainField& field, const Piece& p, float& lo, float& hi) {
  const long long step = 1LL << p.level;
  const long long u0 = p.nodeU + p.offsetA * step - field.OriginU(), v0 = p.nodeV + p.offsetB * step - field.OriginV();
  const long long side = p.quads * step;
  // The smallest node that holds the whole piece.
  for (int level = 0; level < field.Levels(); ++level) {
    const long long nodeSide = static_cast<long long>(field.NodeGrid()) << level;
    const long long i = FloorDiv(u0, nodeSide), j = FloorDiv(v0, nodeSide);
    if (FloorDiv(u0 + side - 1, nodeSide) == i && FloorDiv(v0 + side - 1, nodeSide) == j)
      return field.NodeHeights(level, i, j, lo, hi);
  }
  return false;
}

int LeaveOutHiddenPieces(const HiddenPiecesInput& in, std::vector<Piece>& pieces) {
  if (!in.field || !in.lod || in.lod->empty() || in.field->Empty() || !in.field->AllLoaded()) return 0;
  const Vec3& axis = in.frame.axis;
  if (!(axis.y > 0) || axis.x == 0 || axis.z == 0 || !EyeAboveGround(in)) return 0;
  // Nothing nearer than this limit is missing from the plan (the last level's reach).
  const double reach = in.lod->back().range;

  std::vector<Footprint> prints(pieces.size());
  std::vector<bool> known(pieces.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Piece& p = pieces[k];
    float lo, hi;
    if (!PieceHeights(*in.field, p, lo, hi)) continue;
    const long long step = 1LL << p.level;
    const double u0 = static_cast<double>(p.nodeU + p.offsetA * step), v0 = static_cast<double>(p.nodeV + p.offsetB * step);
    const double side = static_cast<double>(p.quads * step);
    const Vec3 a = in.frame.SceneOf(u0, v0, lo), b = in.frame.SceneOf(u0 + side, v0 + side, hi);
    Footprint& f = prints[k];
    f.x0 = std::min(a.x, b.x);
    f.x1 = std::max(a.x, b.x);
    f.z0 = std::min(a.z, b.z);
    f.z1 = std::max(a.z, b.z);
    f.low = a.y;
    f.high = b.y;
    const double ex = in.eye.x, ez = in.eye.z;
    f.nearest = std::hypot(std::max({f.x0 - ex, 0.0, ex - f.x1}), std::max({f.z0 - ez, 0.0, ez - f.z1}));
    f.farthest = std::hypot(std::max(ex - f.x0, f.x1 - ex), std::max(ez - f.z0, f.z1 - ez));
    known[k] = f.nearest > 0;
  }

  // Front to back: a piece is tested once the ground of every footprint whose
  // centre is nearer than its nearest point is in the horizon.
  std::vector<std::size_t> byNearest, byCentre;
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (known[k]) byNearest.push_back(k);
  byCentre = byNearest;
  std::sort(byNearest.begin(), byNearest.end(),
            [&](std::size_t a, std::size_t b) { return prints[a].nearest < prints[b].nearest; });
  auto centreDistance = [&](std::size_t k) {
    const Footprint& f = prints[k];
    return std::hypot((f.x0 + f.x1) / 2 - in.eye.x, (f.z0 + f.z1) / 2 - in.eye.z);
  };
  std::sort(byCentre.begin(), byCentre.end(),
            [&](std::size_t a, std::size_t b) { return centreDistance(a) < centreDistance(b); });

  Horizon horizon(in);
  std::vector<bool> hidden(pieces.size());
  std::size_t added = 0;
  for (const std::size_t k : byNearest) {
    const Footprint& f = prints[k];
    while (added < byCentre.size() && centreDistance(byCentre[added]) <= f.nearest) horizon.Add(prints[byCentre[added++]]);
    if (std::hypot(f.farthest, in.eyeGap) <= reach) hidden[k] = horizon.Hides(f);
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (!hidden[k]) pieces[kept++] = pieces[k];
  const int removed = static_cast<int>(pieces.size() - kept);
  pieces.resize(kept);
  return removed;
}

}  // namespace platform::gl
