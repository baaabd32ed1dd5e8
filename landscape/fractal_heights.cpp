// Diamond-square midpoint displacement: the heights of tGLFractalHDS.
//
// Every point is computed once, at the level whose grid first contains it, for
// exactly one draw of the shared generator, in a fixed order (diamond pass in
// x-major order, then the square pass handling (x, y) before (y, x)). Heights,
// amp, partial sums and means are singles; the products and sums in between are
// formed at extended precision and rounded to single only when stored.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {
namespace {

struct FractalFill {
  tMapOfSingle& map;
  int n;
  float minHeight;
  float maxHeight;

  void Track(float m) {
    if (minHeight > m) minHeight = m;
    if (maxHeight < m) maxHeight = m;
  }

  float DiagonalMean(int x, int y, int d) {
    float sum = map[x - d][y - d];
    sum = sum + map[x - d][y + d];
    sum = sum + map[x + d][y - d];
    sum = sum + map[x + d][y + d];
    const float m = sum * 0.25f;
    Track(m);
    return m;
  }

  float AxialMean(int x, int y, int d) {
    float sum = 0;
    int count = 0;
    if (y - d >= 0) { sum = sum + map[x][y - d]; ++count; }
    if (y + d <= n) { sum = sum + map[x][y + d]; ++count; }
    if (x - d >= 0) { sum = sum + map[x - d][y]; ++count; }
    if (x + d <= n) { sum = sum + map[x + d][y]; ++count; }
    // One division of a single by a small whole number: rounding the extended
    // quotient to single gives the correctly rounded single quotient, which the
    // single division gives directly (and dividing by 4 is an exact scaling).
    const float m = count == 4 ? sum * 0.25f : sum / static_cast<float>(count);
    Track(m);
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

// The generator's step s -> a s + c applied k times, as one affine map, so that
// the state k draws ahead is found without drawing.
struct LcgJump {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;

  static LcgJump Steps(std::uint64_t k) {
    LcgJump result;
    LcgJump power{134775813u, 1u};
    while (k) {
      if (k & 1) result = result.Then(power);
      power = power.Then(power);
      k >>= 1;
    }
    return result;
  }
  // This map followed by next.
  LcgJump Then(const LcgJump& next) const {
    return {next.multiplier * multiplier, next.multiplier * increment + next.increment};
  }
  std::uint32_t Apply(std::uint32_t state) const { return multiplier * state + increment; }
};

// The fill point by point in the documented order; serves maps that hold
// defined points (primer landscapes).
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

// The same fill for a map in which every point is undefined, so that every
// point visited takes one draw and the index of each draw is known in advance.
// The square pass then runs column by column instead of writing the transposed
// points (y, x) across the whole map, with each point's number found by jumping
// the generator ahead. Square-pass points read only diamond centres and points
// of coarser levels, never each other, so the order of computing them does not
// change any height; the bounds are a minimum and a maximum of the same means
// (no negative zero or NaN can arise from undefined starting points), so they
// do not change either.
void FillAllUndefined(FractalFill& fill, int depth, float amp, float roughness, bool cyclic) {
  tMapOfSingle& map = fill.map;
  const int n = fill.n;
  for (int level = 1; level <= depth; ++level) {
    const int step = static_cast<int>(std::nearbyint(static_cast<long double>(n) / std::pow(2.0L, level - 1)));
    if (step < 2) break;
    const int half = step / 2;
    amp = amp * roughness;
    const long double ampX = amp;
    // r x amp x 2 is exact either way round (a 32-bit r times a 24-bit amp fits
    // the 64-bit mantissa, and doubling is exact), so amp x 2 is formed once.
    const long double twiceAmp = ampX * 2.0L;

    int nx = 0, ny = 0, nd = 0;
    for (int x = half; x <= n - half + 1; x += step) ++nx;
    for (int y = 0; cyclic ? y < n : y <= n; y += step) ++ny;
    for (int y = half; y <= n - half + 1; y += step) ++nd;

    // Diamond pass: draw k goes to centre (x_i, y_j) for k = i nd + j.
    const std::uint32_t diamondBase = RandSeed;
    auto diamondColumns = [&](FractalFill& part, int from, int to) {
      const LcgJump byOne = LcgJump::Steps(1);
      std::uint32_t state = LcgJump::Steps(static_cast<std::uint64_t>(from) * nd + 1).Apply(diamondBase);
      for (int i = from; i < to; ++i) {
        float* column = map[half + i * step];
        const int x = half + i * step;
        for (int j = 0; j < nd; ++j, state = byOne.Apply(state)) {
          const int y = half + j * step;
          const float mean = part.DiagonalMean(x, y, half);
          const long double r = static_cast<long double>(state) * 0x1p-32L;
          column[y] = static_cast<float>(mean + (r * twiceAmp - ampX) * 1.4L);
        }
      }
    };
    diamondColumns(fill, 0, nx);
    RandSeed = LcgJump::Steps(static_cast<std::uint64_t>(nx) * nd).Apply(diamondBase);

    // Square pass: draw k goes to (x_i, y_j) for k = 2 (i ny + j) and to the
    // transposed point (y_j, x_i) for k = 2 (i ny + j) + 1. The points (x_i, y_j)
    // are visited column x_i by column, the transposed ones column y_j by column.
    const std::uint32_t base = RandSeed;
    auto displace = [&](float& cell, float mean, std::uint32_t state) {
      const long double r = static_cast<long double>(state) * 0x1p-32L;
      cell = static_cast<float>((r * twiceAmp + mean) - ampX);
    };
    auto squarePoints = [&](FractalFill& part, int from, int to) {
      const LcgJump byTwo = LcgJump::Steps(2);
      for (int i = from; i < to; ++i) {
        const int x = half + i * step;
        std::uint32_t state = LcgJump::Steps(2ull * static_cast<std::uint64_t>(i) * ny + 1).Apply(base);
        for (int j = 0; j < ny; ++j, state = byTwo.Apply(state)) displace(map[x][j * step], part.AxialMean(x, j * step, half), state);
      }
    };
    auto transposedPoints = [&](FractalFill& part, int from, int to) {
      const LcgJump byRow = LcgJump::Steps(2ull * static_cast<std::uint64_t>(ny));
      for (int j = from; j < to; ++j) {
        const int y = j * step;
        std::uint32_t state = LcgJump::Steps(2ull * static_cast<std::uint64_t>(j) + 2).Apply(base);
        for (int i = 0; i < nx; ++i, state = byRow.Apply(state)) {
          const int x = half + i * step;
          displace(map[y][x], part.AxialMean(y, x, half), state);
        }
      }
    };
    squarePoints(fill, 0, nx);
    transposedPoints(fill, 0, ny);
    RandSeed = LcgJump::Steps(2ull * static_cast<std::uint64_t>(nx) * ny).Apply(base);
    if (cyclic) {
      for (int x = half; x <= n - half + 1; x += step) {
        map[n][x] = map[0][x];
        map[x][n] = map[x][0];
      }
    }
  }
}

// Whether every point holds UndefinedHeight. Compared as bit patterns (the only
// single equal to -999 is -999 itself), in chunks the compiler can vectorise.
bool AllUndefined(const tMapOfSingle& map) {
  std::uint32_t undefinedBits;
  std::memcpy(&undefinedBits, &UndefinedHeight, sizeof undefinedBits);
  const float* cells = map.Data();
  const std::size_t count = static_cast<std::size_t>(map.Side()) * map.Side();
  constexpr std::size_t kChunk = 1024;
  for (std::size_t start = 0; start < count; start += kChunk) {
    const std::size_t n = std::min(kChunk, count - start);
    std::uint32_t differs = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t bits;
      std::memcpy(&bits, cells + start + i, sizeof bits);
      differs |= bits ^ undefinedBits;
    }
    if (differs) return false;
  }
  return true;
}

}  // namespace

void BuildFractalHeights(tMapOfSingle& map, int depth, std::int32_t seed, std::int32_t amplitude, float roughness,
                         bool cyclic, float& minHeight, float& maxHeight) {
  SeedRandom(seed);
  const int n = map.Side() - 1;
  const float amp = static_cast<float>(128 * amplitude);
  FractalFill fill{map, n, 1e38f, -1e38f};
  const bool allUndefined = AllUndefined(map);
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

  if (n > 0 && allUndefined) {
    FillAllUndefined(fill, depth, amp, roughness, cyclic);
  } else {
    FillInDrawOrder(fill, depth, amp, roughness, cyclic);
  }
  minHeight = fill.minHeight;
  maxHeight = fill.maxHeight;
}

// ---------------------------------------------------------------------------
// tGLFractalHDS

tGLFractalHDS::tGLFractalHDS(void* owner) : tGLCustomRandomHDS(owner) {
  SetDepth(4);
  Sea = true;
  SetAmplitude(50);
  roughness_ = 0.4f;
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
