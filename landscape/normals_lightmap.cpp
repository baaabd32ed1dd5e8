// Normals and the light map.
//
// The results are defined point by point at the precisions the landscape uses
// (singles, with extended-precision intermediates where a chain of operations
// is rounded once). The code below takes shortcuts that give the same bits:
// double arithmetic with a literal fallback near rounding midpoints
// (single_rounding.h), a shadow march that stops once its ray has risen above
// the highest point of the map, and independent points shared between the two
// cores. Yields are made in the same number and with the same task and progress
// as the point-by-point steps make them.
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/edge_rule.h"
#include "landscape/light_map_smoothing.h"
#include "landscape/neighbour_table.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/single_rounding.h"

namespace landscape {
namespace {

using platform::VectorCrossProduct;

// Points per core below which a step stays on one core.
constexpr int kMinimumRowsPerCore = 64;

// Texels per side of the light map; refuses a texture scale below 1.
int LightMapSide(int mapSize, int textureScale) {
  if (textureScale < 1) throw std::invalid_argument("TextureScale must be at least 1");
  const std::int64_t side = (static_cast<std::int64_t>(mapSize) + 1) * textureScale;
  if (side > 0x7FFFFFFF) throw std::bad_alloc();
  return static_cast<int>(side);
}

void YieldTimes(std::int64_t count) {
  if (!CurrentYieldHook) return;
  for (std::int64_t k = 0; k < count; ++k) YieldToUserInterface();
}

void FillBlock(tMapOfSingle& map, int i, int j, int scale, float value) {
  for (int r = i * scale; r < i * scale + scale; ++r) std::fill_n(map[r] + j * scale, scale, value);
}

// The nearest whole number, halves to even (the processor's rounding mode);
// values beyond the 32-bit range give INT_MIN, which the edge rule then handles.
inline int RoundToInt(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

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

// The highest height of the map, not-a-number ignored.
float HighestHeight(const tMapOfSingle& map) {
  const std::size_t cells = static_cast<std::size_t>(map.Side()) * map.Side();
  float highest = -std::numeric_limits<float>::infinity();
  for (std::size_t k = 0; k < cells; ++k) highest = std::max(highest, map.Data()[k]);
  return highest;
}

}  // namespace

void tGLCustomRandomHDS::ComputeNormals() {
  TaskName = "Normal computation";
  const TGLCoordinates& scale = RendererScale();
  const float sx = scale.x, sz = scale.z;
  const Rise rise(scale.y);
  if (MapSize < 1) {  // a single point: the edge rule makes it its own neighbour
    for (int i = 0; i <= MapSize; ++i) {
      TaskProgress = 0;
      YieldTimes(MapSize + 1);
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
  // The rows are computed on both cores; the progress and yields follow them in
  // the order of the rows.
  constexpr int kBand = 256;
  for (int band = 0; band <= MapSize; band += kBand) {
    const int end = std::min(band + kBand, MapSize + 1);
    OnBothCores(band, end, kMinimumRowsPerCore, normals);
    for (int i = band; i < end; ++i) {
      TaskProgress = PercentageOf(i, MapSize);
      YieldTimes(MapSize + 1);
    }
  }
}

void tGLCustomRandomHDS::ComputeLightMap() {
  if (MapSize == 0) return;
  TaskName = "Light-map computation";
  TaskProgress = 0;
  const int ts = TextureScale;
  const int n = LightMapSide(MapSize, ts);
  LightMap.Resize(n);
  const TVector4f light = platform::VectorNegate(platform::VectorNormalizeXYZ(LightDirection));
  // The smoothing runs down the columns of texels, which lie a whole map side
  // apart in memory; while it is to come, the map is held transposed (block
  // [i][j] at [j][i]) and turned back at the end.
  const bool smoothing = LightSmoothing && ts > 1;
  auto block = [&](int i, int j, float value) {
    if (smoothing) {
      FillBlock(LightMap, j, i, ts, value);
    } else {
      FillBlock(LightMap, i, j, ts, value);
    }
  };
  auto lit = [&](int i, int j) {
    return smoothing ? LightMap[j * ts][i * ts] > 0 : LightMap[i * ts][j * ts] > 0;
  };

  // Direct light: the absolute cosine between normal and light, per point
  // block. Whether all values are ordinary numbers decides how the smoothing
  // may compute (the shadows only add zeros).
  std::atomic<bool> ordinary{true};
  auto directAt = [&](int i, int j, bool& allOrdinary) {
    const float v = std::fabs(platform::VectorDotProduct(NormalMap[i][j], light));
    allOrdinary &= IsOrdinaryLightValue(v);
    block(i, j, v);
  };
  auto direct = [&](int from, int to) {
    bool allOrdinary = true;
    for (int i = from; i < to; ++i)
      for (int j = 0; j <= MapSize; ++j) directAt(i, j, allOrdinary);
    if (!allOrdinary) ordinary.store(false);
  };
  // Transposed, a band of points fills a band of whole texel rows, so the bands
  // of both cores never share a row.
  auto directTransposed = [&](int from, int to) {
    bool allOrdinary = true;
    for (int j = from; j < to; ++j)
      for (int i = 0; i <= MapSize; ++i) directAt(i, j, allOrdinary);
    if (!allOrdinary) ordinary.store(false);
  };
  if (smoothing) {
    OnBothCores(0, MapSize + 1, kMinimumRowsPerCore, directTransposed);
  } else {
    OnBothCores(0, MapSize + 1, kMinimumRowsPerCore, direct);
  }
  for (int i = 0; i <= MapSize; ++i) {
    TaskProgress = PercentageOf(i, MapSize);
    YieldTimes(MapSize + 1);
  }

  if (Shadows) {
    TaskName = "Shadow casting";
    TaskProgress = 0;
    const TGLCoordinates& scale = RendererScale();
    const TVector4f step{light.x * scale.x, static_cast<float>(static_cast<long double>(light.y) * 128.0L / scale.y),
                         light.z * scale.z, 0};
    const int reach = static_cast<int>(std::nearbyint(static_cast<long double>(MapSize) * 1.4L));
    const EdgeRule edge(MapSize, Cyclic());
    // Once the ray is at or above the highest point and not sinking, no later
    // sample can be higher than it.
    const float highest = HighestHeight(HeightMap);
    const bool rising = step.y >= 0;
    const int samples = std::max(reach - 1, 0);
    std::vector<float> alongX(samples), upward(samples), alongZ(samples);
    for (int k = 2; k <= reach; ++k) {
      const float kf = static_cast<float>(k);
      alongX[k - 2] = kf * step.x;
      upward[k - 2] = kf * step.y;
      alongZ[k - 2] = kf * step.z;
    }
    const int points = MapSize + 1;
    std::vector<std::uint8_t> shadowed(static_cast<std::size_t>(points) * points, 0);  // [j][i]
    auto march = [&](int from, int to) {
      std::vector<int> rowOf(samples);
      for (int j = from; j < to; ++j) {
        const float pz = static_cast<float>(j);
        for (int k = 0; k < samples; ++k) rowOf[k] = edge(RoundToInt(pz + alongZ[k]));
        for (int i = 0; i <= MapSize; ++i) {
          if (!lit(i, j)) continue;
          const float px = static_cast<float>(i), py = HeightMap[i][j];
          for (int k = 0; k < samples; ++k) {
            const float y = py + upward[k];
            if (rising && y >= highest) break;
            const float g = HeightMap[edge(RoundToInt(px + alongX[k]))][rowOf[k]];
            if (g > y) {
              shadowed[static_cast<std::size_t>(j) * points + i] = 1;
              break;
            }
          }
        }
      }
    };
    OnBothCores(0, points, kMinimumRowsPerCore, march);
    for (int j = 0; j <= MapSize; ++j) {
      TaskProgress = PercentageOf(j, MapSize);
      const std::uint8_t* row = &shadowed[static_cast<std::size_t>(j) * points];
      for (int i = 0; i <= MapSize; ++i) {
        if (!row[i]) continue;
        YieldToUserInterface();
        block(i, j, 0.0f);
      }
    }
  }

  if (LightSmoothing) {
    TaskName = "Light-map smoothing";
    TaskProgress = 0;
    if (smoothing) {
      SmoothLightMap(
          LightMap.Data(), n, ts - 1, ordinary.load(), [&](int pass) { TaskProgress = PercentageOf(pass, ts); },
          &YieldTimes);
      TransposeSquare(LightMap.Data(), n);
    }
  }
}

void tGLCustomRandomHDS::ResetLightMap() {
  LightMap.Resize(LightMapSide(MapSize, TextureScale));
  LightMap.Fill(1.0f);
}

}  // namespace landscape
