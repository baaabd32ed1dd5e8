// The fractal fill for a map in which every point is undefined, column by
// column. Every point visited then takes one draw, so the index of each draw is
// known in advance: the square pass runs column by column instead of writing
// the transposed points (y, x) across the whole map, with each point's number
// found by jumping the generator ahead. Square-pass points read only diamond
// centres and points of coarser levels, never each other, so the order of
// computing them changes no height; the bounds are a minimum and a maximum of
// the same means, so they do not change either (see ColumnWiseFillApplies for
// the one case where the order of two equal means could show).
//
// Each column first has its means formed in singles, then its displacements at
// extended precision, so each kind of arithmetic runs in its own tight loop.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "landscape/fractal_fill.h"
#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {
namespace {

// Constants of one level, widened once. A draw's state times twiceAmpPerState
// is r x amp x 2 exactly: the state is a 32-bit whole number and amp a single,
// so the product fits the 64-bit mantissa, and scaling by 2^-32 is exact;
// forming it this way saves a multiplication per point.
struct LevelConstants {
  long double amp;
  long double twiceAmpPerState;
};

// Means of the four diagonal neighbours at distance d for `count` points of a
// column, at rows first, first + step, ...; `left` and `right` are the columns
// at distance d on either side. Step 2, the finest level and three quarters of
// all points, gets its own copy with the step known, which the compiler can
// turn into vector code (each lane a point, each sum in the same order).
template <int kStep>
void DiagonalMeansStepped(const float* __restrict left, const float* __restrict right, int first, int step, int count,
                          int d, float* __restrict means) {
  if (kStep) step = kStep;
  for (int k = 0; k < count; ++k) {
    const int y = first + k * step;
    float sum = left[y - d];
    sum = sum + left[y + d];
    sum = sum + right[y - d];
    sum = sum + right[y + d];
    means[k] = sum * 0.25f;
  }
}

void DiagonalMeans(const float* left, const float* right, int first, int step, int count, int d, float* means) {
  if (step == 2) {
    DiagonalMeansStepped<2>(left, right, first, step, count, d, means);
  } else {
    DiagonalMeansStepped<0>(left, right, first, step, count, d, means);
  }
}

// The means of AxialMeanAt for `count` points of a column whose four
// neighbours all lie inside the map, at rows first, first + step, ...
template <int kStep>
void InteriorAxialMeans(const float* __restrict column, const float* __restrict left, const float* __restrict right,
                        int first, int step, int count, int d, float* __restrict means) {
  if (kStep) step = kStep;
  for (int k = 0; k < count; ++k) {
    const int y = first + k * step;
    float sum = 0;
    sum = sum + column[y - d];
    sum = sum + column[y + d];
    sum = sum + left[y];
    sum = sum + right[y];
    means[k] = sum * 0.25f;
  }
}

// AxialMeanAt for `count` points of a column with n + 1 rows, at rows first,
// first + step, ...; the points with all four neighbours take a loop without
// edge tests (at step 2 one the compiler can turn into vector code).
void AxialMeans(const float* column, const float* left, const float* right, int first, int step, int count, int d,
                int n, float* means) {
  int k = 0;
  if (left && right) {
    while (k < count && first + k * step - d < 0) {
      means[k] = AxialMeanAt(column, left, right, first + k * step, d, n);
      ++k;
    }
    // Rows up to n - d have their lower neighbour inside the map.
    const int below = n - d - first;
    const int interior = std::max(k, below < 0 ? 0 : std::min(count, below / step + 1));
    const int y = first + k * step;
    if (step == 2) {
      InteriorAxialMeans<2>(column, left, right, y, step, interior - k, d, means + k);
    } else {
      InteriorAxialMeans<0>(column, left, right, y, step, interior - k, d, means + k);
    }
    k = interior;
  }
  for (; k < count; ++k) means[k] = AxialMeanAt(column, left, right, first + k * step, d, n);
}

// Calls displace(cell, mean, state) for `count` points of a column, at rows
// first, first + step, ..., with means[k] and the generator's state for the
// point: `state` for the first and each next one `advance` further on. The
// states come from four interleaved chains, so that each multiplication waits
// on the one four points back rather than on the last.
template <typename Displace>
void DisplaceColumn(float* column, int first, int step, int count, const float* means, std::uint32_t state,
                    const RandomJump& advance, Displace displace) {
  const RandomJump byTwo = advance.Then(advance);
  const RandomJump byFour = byTwo.Then(byTwo);
  std::uint32_t s0 = state, s1 = advance.Apply(s0), s2 = byTwo.Apply(s0), s3 = byTwo.Apply(s1);
  int k = 0;
  float* cell = column + first;
  for (; k + 4 <= count; k += 4, cell += 4 * step) {
    displace(cell[0], means[k], s0);
    displace(cell[step], means[k + 1], s1);
    displace(cell[2 * step], means[k + 2], s2);
    displace(cell[3 * step], means[k + 3], s3);
    s0 = byFour.Apply(s0);
    s1 = byFour.Apply(s1);
    s2 = byFour.Apply(s2);
    s3 = byFour.Apply(s3);
  }
  for (; k < count; ++k, cell += step, s0 = advance.Apply(s0)) displace(*cell, means[k], s0);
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

// Four lanes at a time keep a minimum and a maximum each, with the same
// comparisons as Track (a NaN never replaces a bound), then fold into the
// running bounds. Which lane met a mean first could only matter between +0 and
// -0, which compare equal.
void MeanBounds::TrackAll(const float* means, int count) {
  int k = 0;
#if defined(__SSE__)
  if (count >= 8) {
    __m128 low = _mm_set1_ps(minHeight), high = _mm_set1_ps(maxHeight);
    for (; k + 4 <= count; k += 4) {
      const __m128 m = _mm_loadu_ps(means + k);
      low = _mm_min_ps(m, low);    // m < low ? m : low
      high = _mm_max_ps(m, high);  // m > high ? m : high
    }
    alignas(16) float lows[4], highs[4];
    _mm_store_ps(lows, low);
    _mm_store_ps(highs, high);
    for (int lane = 0; lane < 4; ++lane) {
      if (minHeight > lows[lane]) minHeight = lows[lane];
      if (maxHeight < highs[lane]) maxHeight = highs[lane];
    }
  }
#endif
  for (; k < count; ++k) Track(means[k]);
}

// A displaced height that rounds to a negative zero would make a mean of -0,
// and then the order of tracking could decide between +0 and -0 as a bound.
// With amp = 0 every displacement adds +0; with |amp| >= 2^-55 (or not finite)
// every height is a multiple of 2^-149 or not finite, so none rounds to zero
// without being zero, and an exact zero sum is +0. Only amps in between could.
bool ColumnWiseFillApplies(const tMapOfSingle& map, int depth, float amp, float roughness) {
  const int n = map.Side() - 1;
  if (n <= 0 || (n & (n - 1)) != 0) return false;
  for (int level = 1; level <= depth; ++level) {
    amp = amp * roughness;
    if (amp != 0 && std::fabs(amp) < 0x1p-55f) return false;
  }
  return AllUndefined(map);
}

void FillColumnWise(tMapOfSingle& map, int depth, float amp, float roughness, bool cyclic, MeanBounds& bounds) {
  const int n = map.Side() - 1;
  std::vector<float> means(static_cast<std::size_t>(n) / 2 + 2);
  for (int level = 1; level <= depth; ++level) {
    const int step = static_cast<int>(std::nearbyint(static_cast<long double>(n) / std::pow(2.0L, level - 1)));
    if (step < 2) break;
    const int half = step / 2;
    amp = amp * roughness;
    const LevelConstants constants{amp, static_cast<long double>(amp) * 2.0L * 0x1p-32L};

    const int nx = n / step;                          // centres per column and columns of centres
    const int ny = cyclic ? n / step : n / step + 1;  // square-pass rows y = 0, step, ...

    // Diamond pass: draw k goes to centre (x_i, y_j) for k = i nx + j.
    const auto displaceCentre = [&constants](float& cell, float mean, std::uint32_t state) {
      cell = static_cast<float>(mean + (state * constants.twiceAmpPerState - constants.amp) * 1.4L);
    };
    const RandomJump byOne = RandomJump::Steps(1);
    const RandomJump byColumn = RandomJump::Steps(static_cast<std::uint64_t>(nx));
    std::uint32_t first = byOne.Apply(RandSeed);
    for (int i = 0; i < nx; ++i, first = byColumn.Apply(first)) {
      const int x = half + i * step;
      DiagonalMeans(map[x - half], map[x + half], half, step, nx, half, means.data());
      bounds.TrackAll(means.data(), nx);
      DisplaceColumn(map[x], half, step, nx, means.data(), first, byOne, displaceCentre);
    }
    RandSeed = RandomJump::Steps(static_cast<std::uint64_t>(nx) * nx).Apply(RandSeed);

    // Square pass: draw k goes to (x_i, y_j) for k = 2 (i ny + j) and to the
    // transposed point (y_j, x_i) for k = 2 (i ny + j) + 1. The points (x_i, y_j)
    // are visited column x_i by column, the transposed ones column y_j by column.
    const auto displaceSide = [&constants](float& cell, float mean, std::uint32_t state) {
      cell = static_cast<float>((state * constants.twiceAmpPerState + mean) - constants.amp);
    };
    // Within a column x_i the draws step by two; from one column x_i to the next
    // they step by a whole row of pairs (byRow). The transposed columns y_j run
    // the other way round.
    const std::uint32_t base = RandSeed;
    const RandomJump byTwo = RandomJump::Steps(2);
    const RandomJump byRow = RandomJump::Steps(2ull * static_cast<std::uint64_t>(ny));
    first = byOne.Apply(base);
    for (int i = 0; i < nx; ++i, first = byRow.Apply(first)) {
      const int x = half + i * step;
      AxialMeans(map[x], map[x - half], map[x + half], 0, step, ny, half, n, means.data());
      bounds.TrackAll(means.data(), ny);
      DisplaceColumn(map[x], 0, step, ny, means.data(), first, byTwo, displaceSide);
    }
    first = byTwo.Apply(base);
    for (int j = 0; j < ny; ++j, first = byTwo.Apply(first)) {
      const int y = j * step;
      const float* left = y - half >= 0 ? map[y - half] : nullptr;
      const float* right = y + half <= n ? map[y + half] : nullptr;
      AxialMeans(map[y], left, right, half, step, nx, half, n, means.data());
      bounds.TrackAll(means.data(), nx);
      DisplaceColumn(map[y], half, step, nx, means.data(), first, byRow, displaceSide);
    }
    RandSeed = RandomJump::Steps(2ull * static_cast<std::uint64_t>(nx) * ny).Apply(base);
    if (cyclic) {
      for (int x = half; x < n; x += step) {
        map[n][x] = map[0][x];
        map[x][n] = map[x][0];
      }
    }
  }
}

}  // namespace landscape
