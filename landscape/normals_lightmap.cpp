// Normals and the light map.
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "landscape/neighbour_table.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {
namespace {

using platform::VectorAdd;
using platform::VectorCrossProduct;
using platform::VectorDotProduct;
using platform::VectorNegate;
using platform::VectorNormalizeXYZ;
using platform::VectorScale;

constexpr long double kSmoothingDivisor = 8.82845424975251L;

// Texels per side of the light map; refuses a texture scale below 1.
int LightMapSide(int mapSize, int textureScale) {
  if (textureScale < 1) throw std::invalid_argument("TextureScale must be at least 1");
  const std::int64_t side = (static_cast<std::int64_t>(mapSize) + 1) * textureScale;
  if (side > 0x7FFFFFFF) throw std::bad_alloc();
  return static_cast<int>(side);
}

void FillBlock(tMapOfSingle& map, int i, int j, int scale, float value) {
  for (int r = i * scale; r < i * scale + scale; ++r) {
    float* column = map[r];
    for (int c = j * scale; c < j * scale + scale; ++c) column[c] = value;
  }
}

}  // namespace

void tGLCustomRandomHDS::ComputeNormals() {
  TaskName = "Normal computation";
  const TGLCoordinates& scale = RendererScale();
  const float sx = scale.x, sy = scale.y, sz = scale.z;
  // The vertical component of an edge: Sy x (neighbour height - h0) / 128.
  auto rise = [&](int a, int b, float h0) {
    return static_cast<float>(static_cast<long double>(sy) * (static_cast<long double>(PointHeight(a, b)) - h0) /
                              128.0L);
  };
  for (int i = 0; i <= MapSize; ++i) {
    TaskProgress = PercentageOf(i, MapSize);
    for (int j = 0; j <= MapSize; ++j) {
      YieldToUserInterface();
      const float h0 = HeightMap[i][j];
      const TVector4f e1{sx, rise(i + 1, j, h0), 0, 0};
      const TVector4f e2{-sx, rise(i - 1, j, h0), 0, 0};
      const TVector4f e3{0, rise(i, j + 1, h0), sz, 0};
      const TVector4f e4{0, rise(i, j - 1, h0), -sz, 0};
      const TVector4f t1 = VectorNormalizeXYZ(VectorCrossProduct(e3, e1));
      const TVector4f t2 = VectorNormalizeXYZ(VectorCrossProduct(e2, e3));
      const TVector4f t3 = VectorNormalizeXYZ(VectorCrossProduct(e4, e2));
      const TVector4f t4 = VectorNormalizeXYZ(VectorCrossProduct(e1, e4));
      TVector4f n = VectorScale(VectorAdd(VectorAdd(VectorAdd(t1, t2), t3), t4), 0.25f);
      n.w = 0;
      NormalMap[i][j] = n;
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
  const TVector4f light = VectorNegate(VectorNormalizeXYZ(LightDirection));
  for (int i = 0; i <= MapSize; ++i) {
    TaskProgress = PercentageOf(i, MapSize);
    for (int j = 0; j <= MapSize; ++j) {
      YieldToUserInterface();
      FillBlock(LightMap, i, j, ts, std::fabs(VectorDotProduct(NormalMap[i][j], light)));
    }
  }

  if (Shadows) {
    TaskName = "Shadow casting";
    TaskProgress = 0;
    const TGLCoordinates& scale = RendererScale();
    const TVector4f step{light.x * scale.x,
                         static_cast<float>(static_cast<long double>(light.y) * 128.0L / scale.y),
                         light.z * scale.z, 0};
    const int reach = static_cast<int>(std::nearbyint(static_cast<long double>(MapSize) * 1.4L));
    for (int j = 0; j <= MapSize; ++j) {
      TaskProgress = PercentageOf(j, MapSize);
      for (int i = 0; i <= MapSize; ++i) {
        if (!(LightMap[i * ts][j * ts] > 0)) continue;
        const float px = static_cast<float>(i), py = HeightMap[i][j], pz = static_cast<float>(j);
        for (int k = 2; k <= reach; ++k) {
          const float kf = static_cast<float>(k);
          const float x = px + kf * step.x, y = py + kf * step.y, z = pz + kf * step.z;
          const float g = PointHeight(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(z)));
          if (g > y) {
            YieldToUserInterface();
            FillBlock(LightMap, i, j, ts, 0.0f);
            break;
          }
        }
      }
    }
  }

  if (LightSmoothing) {
    TaskName = "Light-map smoothing";
    TaskProgress = 0;
    for (int pass = 1; pass <= ts - 1; ++pass) {
      TaskProgress = PercentageOf(pass, ts);
      for (int c = 1; c <= n - 2; ++c) {
        for (int r = 1; r <= n - 2; ++r) {
          YieldToUserInterface();
          float s = 0;
          for (const NeighbourRow& row : NeighbourTable)
            s = static_cast<float>(s + static_cast<long double>(LightMap[r + row.di][c + row.dj]) * row.weight);
          LightMap[r][c] = static_cast<float>(s / kSmoothingDivisor);
        }
      }
    }
  }
}

void tGLCustomRandomHDS::ResetLightMap() {
  LightMap.Resize(LightMapSide(MapSize, TextureScale));
  LightMap.Fill(1.0f);
}

}  // namespace landscape
