// Diamond-square midpoint displacement: the heights of tGLFractalHDS.
//
// Every point is computed once, at the level whose grid first contains it, for
// exactly one draw of the shared generator, in a fixed order (diamond pass in
// x-major order, then the square pass handling (x, y) before (y, x)). Heights,
// amp, partial sums and means are singles; the products and sums in between are
// formed at extended precision and rounded to single only when stored.
#include <cmath>

#include "landscape/fractal_fill.h"
#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {
namespace {

// The point-by-point fill, reading and writing through the map.
struct FractalFill {
  tMapOfSingle& map;
  int n;
  MeanBounds& bounds;

  float DiagonalMean(int x, int y, int d) {
    if (x + d > n || y + d > n) return DiagonalMeanAtFarEdge(x, y, d);
    float sum = map[x - d][y - d];
    sum = sum + map[x - d][y + d];
    sum = sum + map[x + d][y - d];
    sum = sum + map[x + d][y + d];
    const float m = sum * 0.25f;
    bounds.Track(m);
    return m;
  }

  // On a map whose side is not 2^k + 1 the last centres of a level can lie so
  // close to the far edges that corners fall outside the map; those are left out
  // of the mean, as the axial mean leaves out its missing neighbours.
  float DiagonalMeanAtFarEdge(int x, int y, int d) {
    float sum = 0;
    int count = 0;
    for (const int cx : {x - d, x + d}) {
      for (const int cy : {y - d, y + d}) {
        if (cx < 0 || cx > n || cy < 0 || cy > n) continue;
        sum = sum + map[cx][cy];
        ++count;
      }
    }
    const float m = sum / static_cast<float>(count);
    bounds.Track(m);
    return m;
  }

  float AxialMean(int x, int y, int d) {
    const float* left = x - d >= 0 ? map[x - d] : nullptr;
    const float* right = x + d <= n ? map[x + d] : nullptr;
    const float m = AxialMeanAt(map[x], left, right, y, d, n);
    bounds.Track(m);
    return m;
  }

  // map[x][y] := (r x amp x 2 + mean) - amp for an undefined square-pass point.
  void DisplaceAxial(int x, int y, int half, float amp) {
    float& cell = map[x][y];
    if (cell != UndefinedHeight) return;
    cell = AxialMean(x, y, half);
    const long double r = Random();
    cell = static_cast<float>((r * amp * 2.0L + cell) - amp);
  }
};

// The fill point by point in draw order (above); serves maps that hold
// defined points (primer landscapes) and any the column-wise fill does not.
void FillInDrawOrder(FractalFill& fill, int depth, float amp, float roughness, bool cyclic) {
  tMapOfSingle& map = fill.map;
  const int n = fill.n;

  for (int level = 1; level <= depth; ++level) {
    const int step = static_cast<int>(std::nearbyint(static_cast<long double>(n) / std::pow(2.0L, level - 1)));
    if (step < 2) break;  // a depth beyond the map's size: nothing finer to compute
    const int half = step / 2;
    amp = amp * roughness;
    const long double ampX = amp;

    // Diamond pass: centres of the squares of side step.
    for (int x = half; x <= n - half + 1; x += step) {
      float* column = map[x];
      for (int y = half; y <= n - half + 1; y += step) {
        if (column[y] != UndefinedHeight) continue;
        column[y] = fill.DiagonalMean(x, y, half);
        const long double r = Random();
        column[y] = static_cast<float>(column[y] + (r * ampX * 2.0L - ampX) * 1.4L);
      }
    }

    // Square pass: midpoints of the squares' sides, (x, y) before (y, x).
    for (int x = half; x <= n - half + 1; x += step) {
      for (int y = 0; cyclic ? y < n : y <= n; y += step) {
        fill.DisplaceAxial(x, y, half, amp);
        fill.DisplaceAxial(y, x, half, amp);
      }
      if (cyclic) {
        SetIfUndefined(map[n][x], map[0][x]);
        SetIfUndefined(map[x][n], map[x][0]);
      }
    }
  }
}

}  // namespace

void BuildFractalHeights(tMapOfSingle& map, int depth, std::int32_t seed, std::int32_t amplitude, float roughness,
                         bool cyclic, float& minHeight, float& maxHeight) {
  SeedRandom(seed);
  const int n = map.Side() - 1;
  const float amp = static_cast<float>(128 * amplitude);
  MeanBounds bounds;
  const bool columnWise = ColumnWiseFillApplies(map, depth, amp, roughness);
  if (cyclic) {
    SetIfUndefined(map[0][0], 0.0f);
    SetIfUndefined(map[0][n], map[0][0]);
    SetIfUndefined(map[n][0], map[0][0]);
    SetIfUndefined(map[n][n], map[0][0]);
  } else {
    float* corners[4] = {&map[0][0], &map[0][n], &map[n][0], &map[n][n]};
    for (float* corner : corners) {
      const long double r = Random();
      SetIfUndefined(*corner, static_cast<float>(r * amp * 2.0L - amp));
    }
  }

  if (columnWise) {
    FillColumnWise(map, depth, amp, roughness, cyclic, bounds);
  } else {
    FractalFill fill{map, n, bounds};
    FillInDrawOrder(fill, depth, amp, roughness, cyclic);
  }
  minHeight = bounds.minHeight;
  maxHeight = bounds.maxHeight;
}

// ---------------------------------------------------------------------------
// tGLFractalHDS

tGLFractalHDS::tGLFractalHDS(void* owner) : tGLCustomRandomHDS(owner) {
  SetDepth(4);  // sizes the maps and the tile cache
  Sea = true;
  SetAmplitude(50);  // and with it the height bounds
}

void tGLFractalHDS::SetDepth(std::int32_t value) {
  depth_ = value;
  const float size = static_cast<float>(std::pow(2.0L, value));
  SetMapSize(static_cast<int>(std::nearbyint(size)));
}

void tGLFractalHDS::SetAmplitude(std::int32_t value) {
  amplitude_ = value;
  MinHeight = static_cast<float>(-static_cast<long double>(value) / 2.0L * 128.0L);
  MaxHeight = -MinHeight;
  HeightRange = static_cast<float>(128 * value);
}

void tGLFractalHDS::ComputeHeights() {
  BuildFractalHeights(HeightMap, depth_, Seed, amplitude_, roughness_, Cyclic(), MinHeight, MaxHeight);
  HeightRange = static_cast<float>(static_cast<long double>(MaxHeight) - MinHeight);
  TGLCoordinates& scale = RendererScale();
  scale.x = 1;
  scale.y = 1;
  scale.z = static_cast<float>(static_cast<long double>(MapSize) / 128.0L);
}

}  // namespace landscape
