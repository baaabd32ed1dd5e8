#include "platform/gl/node_selection.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/int_math.h"

namespace platform::gl {
namespace {

// Beyond this many top-level nodes per side around the eye (a depth of view
// far larger than any the window sets) the view is cut short.
constexpr long long kMostTopNodesPerSide = 256;

class Selector {
 public:
  Selector(const SelectionInput& in, std::vector<Piece>& out)
      : in_(in), f_(*in.field), lod_(*in.lod), out_(out), n_(f_.NodeGrid()) {}

  SelectionStats Run() {
    const int top = static_cast<int>(lod_.size()) - 1;
    const long long side = static_cast<long long>(n_) << top;
    double cu, cv, ch;
    in_.frame.GridOf(in_.eye, cu, cv, ch);
    const double ax = std::abs(in_.frame.axis.x), az = std::abs(in_.frame.axis.z);
    if (ax == 0 || az == 0 || !std::isfinite(cu) || !std::isfinite(cv)) return stats_;
    constexpr double kFar = 1e15;
    cu = std::clamp(cu, -kFar, kFar);
    cv = std::clamp(cv, -kFar, kFar);
    const double ru = in_.visibleRadius / ax, rv = in_.visibleRadius / az;
    long long i0 = static_cast<long long>(std::floor((cu - ru - f_.OriginU()) / side));
    long long i1 = static_cast<long long>(std::floor((cu + ru - f_.OriginU()) / side));
    long long j0 = static_cast<long long>(std::floor((cv - rv - f_.OriginV()) / side));
    long long j1 = static_cast<long long>(std::floor((cv + rv - f_.OriginV()) / side));
    if (!f_.Cyclic()) {
      i0 = std::max(i0, 0LL);
      j0 = std::max(j0, 0LL);
      i1 = std::min(i1, (f_.SpanU() + side - 1) / side - 1);
      j1 = std::min(j1, (f_.SpanV() + side - 1) / side - 1);
    }
    const long long ci = static_cast<long long>(std::floor((cu - f_.OriginU()) / side));
    const long long cj = static_cast<long long>(std::floor((cv - f_.OriginV()) / side));
    i0 = std::max(i0, ci - kMostTopNodesPerSide);
    i1 = std::min(i1, ci + kMostTopNodesPerSide);
    j0 = std::max(j0, cj - kMostTopNodesPerSide);
    j1 = std::min(j1, cj + kMostTopNodesPerSide);
    for (long long j = j0; j <= j1; ++j)
      for (long long i = i0; i <= i1; ++i) Select(top, i, j, false);
    return stats_;
  }

 private:
  // Returns false when the node lies beyond its level's range (its parent then
  // draws that quarter), true when it was drawn, culled or lies off the ground.
  bool Select(int level, long long i, long long j, bool inside) {
    ++stats_.nodesVisited;
    float lo, hi;
    if (!f_.NodeHeights(level, i, j, lo, hi)) return true;
    const Box box = SquareBox(level, i, j, 0, 0, n_, lo, hi);  // the whole node
    const double distance = DistanceAcross(in_.eye, box, in_.eyeGap);
    if (distance > lod_[static_cast<std::size_t>(level)].range) return false;
    if (!inside) {
      const Overlap o = BoxInFrustum(box, in_.frustum);
      if (o == Overlap::Outside) return true;
      inside = o == Overlap::Inside;
    }
    if (level == 0 || distance > lod_[static_cast<std::size_t>(level - 1)].range) {
      EmitVisible(level, i, j, 0, 0, n_, distance, inside, lo, hi);
      return true;
    }
    const int half = n_ / 2;
    for (int q = 0; q < 4; ++q) {
      const int qa = q & 1, qb = q >> 1;
      if (!Select(level - 1, 2 * i + qa, 2 * j + qb, inside))
        EmitVisible(level, i, j, qa * half, qb * half, half, distance, inside, lo, hi);
    }
    return true;
  }

  // The box of a square of the node (corner a0, b0 and side quads, in the
  // level's steps), clipped to a bounded ground.
  Box SquareBox(int level, long long i, long long j, int a0, int b0, int quads, float lo, float hi) const {
    const long long step = 1LL << level;
    long long u0 = f_.OriginU() + i * n_ * step + a0 * step, u1 = u0 + quads * step;
    long long v0 = f_.OriginV() + j * n_ * step + b0 * step, v1 = v0 + quads * step;
    if (!f_.Cyclic()) {
      u1 = std::min<long long>(u1, static_cast<long long>(f_.OriginU()) + f_.SpanU());
      v1 = std::min<long long>(v1, static_cast<long long>(f_.OriginV()) + f_.SpanV());
    }
    const Vec3 a = in_.frame.SceneOf(static_cast<double>(u0), static_cast<double>(v0), lo);
    const Vec3 b = in_.frame.SceneOf(static_cast<double>(u1), static_cast<double>(v1), hi);
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
            {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
  }

  // A node's square that straddles the frustum is split into quarters down to
  // kSmallestCulledSquare quads, and the quarters outside are left out: many
  // more triangles are saved than draw calls added.
  void EmitVisible(int level, long long i, long long j, int a0, int b0, int quads, double distance, bool inside,
                   float lo, float hi) {
    constexpr int kSmallestCulledSquare = 4;
    if (inside || quads < 2 * kSmallestCulledSquare) {
      Emit(level, i, j, a0, b0, quads, distance);
      return;
    }
    const int half = quads / 2;
    for (int q = 0; q < 4; ++q) {
      const int a = a0 + (q & 1) * half, b = b0 + (q >> 1) * half;
      const Overlap o = BoxInFrustum(SquareBox(level, i, j, a, b, half, lo, hi), in_.frustum);
      if (o != Overlap::Outside) EmitVisible(level, i, j, a, b, half, distance, o == Overlap::Inside, lo, hi);
    }
  }

  // Cuts a square of the node (corner a0, b0 and side quads, in the level's
  // steps) at the tile borders, or on a far field level, at the edges of a
  // bounded ground only.
  void Emit(int level, long long i, long long j, int a0, int b0, int quads, double distance) {
    const long long step = 1LL << level;
    const long long nodeU = f_.OriginU() + i * n_ * step, nodeV = f_.OriginV() + j * n_ * step;
    if (lod_[static_cast<std::size_t>(level)].farField) {
      EmitFar(level, nodeU, nodeV, a0, b0, quads, distance);
      return;
    }
    const int t = f_.TileSize();
    const int piece = std::min(quads, t >> level);
    for (int b = b0; b < b0 + quads; b += piece)
      for (int a = a0; a < a0 + quads; a += piece) {
        const long long pu = nodeU + a * step, pv = nodeV + b * step;
        long long ti = FloorDiv(pu - f_.OriginU(), t), tj = FloorDiv(pv - f_.OriginV(), t);
        const long long tileU = f_.OriginU() + ti * t, tileV = f_.OriginV() + tj * t;
        if (f_.Cyclic()) {
          ti = FloorMod(ti, f_.TilesU());
          tj = FloorMod(tj, f_.TilesV());
        } else if (ti < 0 || tj < 0 || ti >= f_.TilesU() || tj >= f_.TilesV()) {
          continue;
        }
        if (!f_.Tile(static_cast<int>(ti), static_cast<int>(tj)).loaded) continue;
        Piece& p = Add(level, nodeU, nodeV, a, b, piece, distance);
        p.tileI = static_cast<int>(ti);
        p.tileJ = static_cast<int>(tj);
        p.tileU = tileU;
        p.tileV = tileV;
      }
  }

  // A square of a far field level as one piece. Its steps divide the sides of
  // a bounded ground (TerrainField::Levels), so a square that reaches past an
  // edge splits into quarters down to quads wholly inside or outside.
  void EmitFar(int level, long long nodeU, long long nodeV, int a0, int b0, int quads, double distance) {
    const long long step = 1LL << level;
    const long long u0 = nodeU + a0 * step, v0 = nodeV + b0 * step;
    if (!f_.Cyclic()) {
      const long long endU = static_cast<long long>(f_.OriginU()) + f_.SpanU();
      const long long endV = static_cast<long long>(f_.OriginV()) + f_.SpanV();
      const long long u1 = u0 + quads * step, v1 = v0 + quads * step;
      if (u0 >= endU || v0 >= endV || u1 <= f_.OriginU() || v1 <= f_.OriginV()) return;
      if (u1 > endU || v1 > endV || u0 < f_.OriginU() || v0 < f_.OriginV()) {
        if (quads == 1) return;
        const int half = quads / 2;
        for (int q = 0; q < 4; ++q)
          EmitFar(level, nodeU, nodeV, a0 + (q & 1) * half, b0 + (q >> 1) * half, half, distance);
        return;
      }
    }
    Add(level, nodeU, nodeV, a0, b0, quads, distance).farField = true;
  }

  Piece& Add(int level, long long nodeU, long long nodeV, int a, int b, int quads, double distance) {
    Piece& p = out_.emplace_back();
    p.level = level;
    p.nodeU = nodeU;
    p.nodeV = nodeV;
    p.offsetA = a;
    p.offsetB = b;
    p.quads = quads;
    p.distance = distance;
    return p;
  }

  const SelectionInput& in_;
  const TerrainField& f_;
  const std::vector<LodLevel>& lod_;
  std::vector<Piece>& out_;
  const int n_;
  SelectionStats stats_;
};

}  // namespace

SelectionStats SelectPieces(const SelectionInput& in, std::vector<Piece>& pieces) {
  pieces.clear();
  if (!in.field || !in.lod || in.field->Empty() || in.lod->empty() ||
      static_cast<int>(in.lod->size()) > in.field->Levels())
    return {};
  return Selector(in, pieces).Run();
}

}  // namespace platform::gl
