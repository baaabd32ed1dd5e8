/*
 * Forms each point's normal from its four axis neighbours, read through the edge rule and scaled
 * by the frame. Each pair of neighbours gives a unit triangle normal, and their sum is then scaled
 * to unit length.
 */
#include "export/mesh_normals.h"

#include <cmath>

namespace exporting {
namespace {

struct Vec {
  double x, y, z;
};

// a x b scaled to unit length; nothing where it has none.
Vec UnitCross(const Vec& a, const Vec& b) {
  const Vec c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
  // A zero or non-finite cross product adds nothing to the sum.
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  return {c.x / length, c.y / length, c.z / length};
}

}  // namespace

MeshNormals::MeshNormals(const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic)
    : heights_(heights), frame_(frame), edge_(heights.Side() - 1, cyclic) {}

void MeshNormals::At(int i, int j, float* out) const {
  const double h0 = heights_[i][j];
  auto rise = [&](int ni, int nj) { return (static_cast<double>(heights_[edge_(ni)][edge_(nj)]) - h0) * frame_.Y; };
  const Vec east{frame_.X, rise(i + 1, j), 0}, west{-frame_.X, rise(i - 1, j), 0};
  const Vec north{0, rise(i, j + 1), frame_.Z}, south{0, rise(i, j - 1), -frame_.Z};
  // Each cross product points up: its y is frame.X x frame.Z before scaling. On flat ground each
  // is (0, 1, 0) and the sum is (0, 4, 0).
  const Vec t[4] = {UnitCross(north, east), UnitCross(west, north), UnitCross(south, west), UnitCross(east, south)};
  const Vec sum{t[0].x + t[1].x + t[2].x + t[3].x, t[0].y + t[1].y + t[2].y + t[3].y,
                t[0].z + t[1].z + t[2].z + t[3].z};
  const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  // Opposite normals may cancel to a zero sum; straight up is used then.
  if (!(length > 0) || !std::isfinite(length)) {
    out[0] = 0, out[1] = 1, out[2] = 0;
    return;
  }
  out[0] = static_cast<float>(sum.x / length);
  out[1] = static_cast<float>(sum.y / length);
  out[2] = static_cast<float>(sum.z / length);
}

}  // namespace exporting
