// Normals: every height-map point's normal, the mean of the unit normals of the
// four triangles that meet at it.
//
// Each normal is formed in singles from its point's neighbourhood alone, with
// the edge rises and the triangle lengths taken at extended precision and
// rounded once. The code below gets the same bits faster: double arithmetic
// with a literal fallback near rounding midpoints (single_rounding.h), and the
// rows shared between the two cores. Progress and yields follow the rows in
// order, as computing them one by one would make them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "landscape/both_cores.h"
#include "landscape/edge_rule.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/single_rounding.h"

namespace landscape {
namespace {

using platform::VectorCrossProduct;

// VectorNormalizeXYZ with the same bits, in double precision where that is safe.
TVector4f NormalizeXYZ(const TVector4f& v) {
  const double x = v.x, y = v.y, z = v.z;
  const double length = std::sqrt(x * x + y * y + z * z);
  const double qx = x / length, qy = y / length, qz = z / length;
  // The double quotients lie within 8 double ulps of the extended ones.
  constexpr std::uint64_t kMargin = 64;
  if (!(length > 0 && length < std::numeric_limits<double>::infinity()) || NearSingleMidpoint(qx, kMargin) ||
      NearSingleMidpoint(qy, kMargin) || NearSingleMidpoint(qz, kMargin))
    return platform::VectorNormalizeXYZ(v);
  return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), 0};
}

// The vertical component of an edge: Sy x (neighbour - h0) / 128, rounded once.
class Rise {
 public:
  explicit Rise(float sy) : sy_(sy), unitScale_(sy == 1.0f) {}
  float operator()(float neighbour, float h0) const {
    if (unitScale_) {
      // The difference of two singles, rounded, then scaled by a power of two:
      // the same single unless the result would be subnormal.
      const float d = neighbour - h0;
      const float r = d * 0.0078125f;
      if (d == 0 || (std::fabs(r) >= std::numeric_limits<float>::min() &&
                     std::fabs(d) <= std::numeric_limits<float>::max()))
        return r;
    }
    return static_cast<float>(static_cast<long double>(sy_) * (static_cast<long double>(neighbour) - h0) / 128.0L);
  }

 private:
  float sy_;
  bool unitScale_;
};

}  // namespace

void tGLCustomRandomHDS::ComputeNormals() {
  TaskName = "Normal computation";
  const TGLCoordinates& scale = RendererScale();
  const float sx = scale.x, sz = scale.z;
  const Rise rise(scale.y);
  if (MapSize < 1) {  // a single point: the edge rule makes it its own neighbour
    for (int i = 0; i <= MapSize; ++i) {
      TaskProgress = 0;
      YieldToUserInterfaceTimes(MapSize + 1);
      for (int j = 0; j <= MapSize; ++j) NormalMap[i][j] = {0, 1, 0, 0};
    }
    return;
  }
  const EdgeRule edge(MapSize, Cyclic());
  auto normals = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      const float* west = HeightMap[edge(i - 1)];
      const float* east = HeightMap[edge(i + 1)];
      const float* column = HeightMap[i];
      // PointHeight(i, j +- 1) constrains i as well: the last column wraps.
      const float* sameColumn = HeightMap[edge(i)];
      TVector4f* normals = NormalMap[i];
      for (int j = 0; j <= MapSize; ++j) {
        const float h0 = column[j];
        const TVector4f e1{sx, rise(east[edge(j)], h0), 0, 0};
        const TVector4f e2{-sx, rise(west[edge(j)], h0), 0, 0};
        const TVector4f e3{0, rise(sameColumn[edge(j + 1)], h0), sz, 0};
        const TVector4f e4{0, rise(sameColumn[edge(j - 1)], h0), -sz, 0};
        const TVector4f t1 = NormalizeXYZ(VectorCrossProduct(e3, e1));
        const TVector4f t2 = NormalizeXYZ(VectorCrossProduct(e2, e3));
        const TVector4f t3 = NormalizeXYZ(VectorCrossProduct(e4, e2));
        const TVector4f t4 = NormalizeXYZ(VectorCrossProduct(e1, e4));
        TVector4f n = platform::VectorScale(platform::VectorAdd(platform::VectorAdd(platform::VectorAdd(t1, t2), t3), t4),
                                            0.25f);
        n.w = 0;
        normals[j] = n;
      }
    }
  };
  constexpr int kRowsPerBand = 256;
  InBandsOnBothCores(MapSize, kRowsPerBand, normals, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      TaskProgress = PercentageOf(i, MapSize);
      YieldToUserInterfaceTimes(MapSize + 1);
    }
  });
}

}  // namespace landscape
