/*
 * Reference versions of three shading steps, each computing every point or texel in turn.
 * ComputeNormals fills NormalMap from the heights. ComputeLightMap reads NormalMap, so it must run
 * after ComputeNormals; it fills LightMap, can darken shadowed blocks, and can smooth the result.
 * CreateTextures reads HeightMap, NormalMap and LightMap to paint the tiles, then averages the
 * pixels along edges that tiles share.
 */
#include "shading_reference.h"

#include <cmath>

#include "landscape/neighbour_table.h"
#include "landscape/texel_colour.h"

namespace shading_reference {

using landscape::tGLCustomRandomHDS;
using platform::TVector4f;

namespace {

// Writes value into the scale x scale texel square of point (i, j); with scale 2, point (1, 3)
// covers rows 2..3 and columns 6..7.
void FillBlock(landscape::tMapOfSingle& map, int i, int j, int scale, float value) {
  for (int r = i * scale; r < i * scale + scale; ++r)
    for (int c = j * scale; c < j * scale + scale; ++c) map[r][c] = value;
}

}  // namespace

void ComputeNormals(tGLCustomRandomHDS& l) {
  const platform::TGLCoordinates& scale = l.RendererScale();
  const float sx = scale.x, sy = scale.y, sz = scale.z;
  // Height difference times sy / 128, computed in long double and rounded to float once. Neighbour
  // indices reach -1 and MapSize + 1, so heights are read through PointHeight rather than
  // HeightMap.
  auto rise = [&](int a, int b, float h0) {
    return static_cast<float>(static_cast<long double>(sy) * (static_cast<long double>(l.PointHeight(a, b)) - h0) /
                              128.0L);
  };
  for (int i = 0; i <= l.MapSize; ++i)
    for (int j = 0; j <= l.MapSize; ++j) {
      const float h0 = l.HeightMap[i][j];
      const TVector4f e1{sx, rise(i + 1, j, h0), 0, 0};
      const TVector4f e2{-sx, rise(i - 1, j, h0), 0, 0};
      const TVector4f e3{0, rise(i, j + 1, h0), sz, 0};
      const TVector4f e4{0, rise(i, j - 1, h0), -sz, 0};
      using platform::VectorCrossProduct;
      using platform::VectorNormalizeXYZ;
      // Each cross product takes two perpendicular edges in turn around the point. The four unit
      // normals are averaged but not normalised again, so n can be shorter than 1.
      const TVector4f t1 = VectorNormalizeXYZ(VectorCrossProduct(e3, e1));
      const TVector4f t2 = VectorNormalizeXYZ(VectorCrossProduct(e2, e3));
      const TVector4f t3 = VectorNormalizeXYZ(VectorCrossProduct(e4, e2));
      const TVector4f t4 = VectorNormalizeXYZ(VectorCrossProduct(e1, e4));
      TVector4f n = platform::VectorScale(
          platform::VectorAdd(platform::VectorAdd(platform::VectorAdd(t1, t2), t3), t4), 0.25f);
      n.w = 0;
      l.NormalMap[i][j] = n;
    }
}

void ComputeLightMap(tGLCustomRandomHDS& l) {
  // A zero-sized map returns before LightMap is resized.
  if (l.MapSize == 0) return;
  const int ts = l.TextureScale;
  // With MapSize 8 and ts 2, the light map is 18 texels per side.
  const int n = (l.MapSize + 1) * ts;
  l.LightMap.Resize(n);
  const TVector4f light = platform::VectorNegate(platform::VectorNormalizeXYZ(l.LightDirection));
  for (int i = 0; i <= l.MapSize; ++i)
    for (int j = 0; j <= l.MapSize; ++j)
      FillBlock(l.LightMap, i, j, ts, std::fabs(platform::VectorDotProduct(l.NormalMap[i][j], light)));
  if (l.Shadows) {
    const platform::TGLCoordinates& scale = l.RendererScale();
    // Turns the unit direction towards the light into a per-sample step; y is scaled by 128 /
    // scale.y.
    const TVector4f step{light.x * scale.x, static_cast<float>(static_cast<long double>(light.y) * 128.0L / scale.y),
                         light.z * scale.z, 0};
    // MapSize 8 gives 11.2, which rounds to 11 samples at most.
    const int reach = static_cast<int>(std::nearbyint(static_cast<long double>(l.MapSize) * 1.4L));
    for (int j = 0; j <= l.MapSize; ++j)
      for (int i = 0; i <= l.MapSize; ++i) {
        // Only lit points are traced; the block's first texel stands for the whole block, and a
        // NaN counts as unlit.
        if (!(l.LightMap[i * ts][j * ts] > 0)) continue;
        const float px = static_cast<float>(i), py = l.HeightMap[i][j], pz = static_cast<float>(j);
        // Sampling starts at k = 2. The first sample whose terrain rises above the ray darkens the
        // whole block.
        for (int k = 2; k <= reach; ++k) {
          const float kf = static_cast<float>(k);
          const float x = px + kf * step.x, y = py + kf * step.y, z = pz + kf * step.z;
          if (l.PointHeight(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(z))) > y) {
            FillBlock(l.LightMap, i, j, ts, 0.0f);
            break;
          }
        }
      }
  }
  // The pass count is ts - 1, so ts 1 gives no smoothing.
  if (l.LightSmoothing) SmoothLightMap(l.LightMap, ts - 1);
}

void SmoothLightMap(landscape::tMapOfSingle& light, int passes) {
  const int n = light.Side();
  // Works in place, so each texel reads neighbours that were already smoothed earlier in this
  // pass. The outer row and column are never written.
  for (int pass = 1; pass <= passes; ++pass)
    for (int c = 1; c <= n - 2; ++c)
      for (int r = 1; r <= n - 2; ++r) {
        float s = 0;
        for (const landscape::NeighbourRow& row : landscape::NeighbourTable)
          s = static_cast<float>(s + static_cast<long double>(light[r + row.di][c + row.dj]) * row.weight);
        light[r][c] = static_cast<float>(s / 8.82845424975251L);
      }
}

std::vector<std::unique_ptr<platform::TBitmap24>> CreateTextures(tGLCustomRandomHDS& l) {
  const int ts = l.TextureScale;
  const int tile = l.TerrainRenderer()->TileSize();
  // Integer division, so a map smaller than one tile gives no tiles at all.
  const int n = l.MapSize / tile, side = tile * ts;
  std::vector<std::unique_ptr<platform::TBitmap24>> tiles(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      auto bitmap = std::make_unique<platform::TBitmap24>(side, side);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const int gx = i * side + x, gy = j * side + y;
          const float mx = static_cast<float>(static_cast<long double>(gx) / ts);
          const float my = static_cast<float>(static_cast<long double>(gy) / ts);
          const double h = l.InterpolatedHeight(mx, my);
          // Texel (gx, gy) lies at map position (gx / ts, gy / ts) and takes the normal of the
          // point it falls in.
          const platform::TColorVector c = l.LandCoverCallback(&l, gx, gy, h, l.NormalMap[gx / ts][gy / ts]);
          landscape::PackTexel(landscape::LightTexel(c, l.LightColor, l.LightMap[gx][gy], l.AmbientLight),
                               bitmap->ScanLine(y) + 3 * x);
        }
      tiles[static_cast<std::size_t>(i) * n + j] = std::move(bitmap);
    }
  auto at = [&](int i, int j) -> platform::TBitmap24& { return *tiles[static_cast<std::size_t>(i) * n + j]; };
  for (int j = 0; j <= n - 2; ++j)
    for (int i = 0; i <= n - 2; ++i)
      for (int k = 0; k < side; ++k) {
        // Only tiles that have a right or lower neighbour are averaged. The corner pixel is
        // averaged across first, so the down average then uses that result.
        const auto across = landscape::AverageColor(at(i, j).Pixel(side - 1, k), at(i + 1, j).Pixel(0, k));
        at(i, j).SetPixel(side - 1, k, across);
        at(i + 1, j).SetPixel(0, k, across);
        const auto down = landscape::AverageColor(at(i, j).Pixel(k, side - 1), at(i, j + 1).Pixel(k, 0));
        at(i, j).SetPixel(k, side - 1, down);
        at(i, j + 1).SetPixel(k, 0, down);
      }
  return tiles;
}

}  // namespace shading_reference
