// Smoothing of the light map, column after column, in place.
//
// Each texel's sum is formed at extended precision and rounded to a single
// after every term. Terms of weight 1 and 2 add two singles, which single
// arithmetic rounds exactly the same way. A diagonal term adds a product of
// two singles; its exact sum rounded to a double differs from the extended
// result only when that double lies exactly halfway between two singles, and
// the division by the kernel weight only near such a midpoint: those rare
// texels are computed literally at extended precision.
//
// A pass reads the new values of the column before and the old ones of the
// column after; so the next pass can follow a few columns behind on the other
// core.
#include "landscape/light_map_smoothing.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <stop_token>
#include <thread>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/neighbour_table.h"

namespace landscape {
namespace {

constexpr long double kDivisor = 8.82845424975251L;
constexpr float kDiagonal = kDiagonalWeight;
const double kInverseDivisor = static_cast<double>(1.0L / kDivisor);

static_assert(NeighbourTable[0].di == -1 && NeighbourTable[0].dj == -1 && NeighbourTable[1].di == 0 &&
                  NeighbourTable[1].dj == -1 && NeighbourTable[2].di == 1 && NeighbourTable[2].dj == -1 &&
                  NeighbourTable[3].di == 1 && NeighbourTable[3].dj == 0 && NeighbourTable[4].di == 1 &&
                  NeighbourTable[4].dj == 1 && NeighbourTable[5].di == 0 && NeighbourTable[5].dj == 1 &&
                  NeighbourTable[6].di == -1 && NeighbourTable[6].dj == 1 && NeighbourTable[7].di == -1 &&
                  NeighbourTable[7].dj == 0 && NeighbourTable[8].di == 0 && NeighbourTable[8].dj == 0,
              "the kernels below follow the table's order");
static_assert(NeighbourTable[0].weight == kDiagonal && NeighbourTable[1].weight == 1.0f &&
                  NeighbourTable[2].weight == kDiagonal && NeighbourTable[3].weight == 1.0f &&
                  NeighbourTable[4].weight == kDiagonal && NeighbourTable[5].weight == 1.0f &&
                  NeighbourTable[6].weight == kDiagonal && NeighbourTable[7].weight == 1.0f &&
                  NeighbourTable[8].weight == 2.0f,
              "the kernels below use the table's weights");

// The texel at row r of the column here, between the columns left (new values)
// and right (old values), term by term at extended precision.
float LiteralTexel(const float* left, const float* here, const float* right, int r) {
  const float terms[9] = {left[r - 1], left[r], left[r + 1], here[r + 1], right[r + 1],
                          right[r],    right[r - 1], here[r - 1], here[r]};
  float s = 0;
  for (int k = 0; k < 9; ++k) s = static_cast<float>(s + static_cast<long double>(terms[k]) * NeighbourTable[k].weight);
  return static_cast<float>(s / kDivisor);
}

// True when the double lies exactly halfway between two singles.
inline bool OnMidpoint(double d) { return (std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFF) == 0x10000000; }
// True when the double lies within 64 double ulps of a midpoint between singles
// (the quotient's error is below 8).
inline bool NearMidpoint(double d) {
  return (std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFF) - (0x10000000u - 64u) <= 128u;
}
// True for a positive double below the smallest normal single, where singles
// are spaced more widely and the midpoint tests above do not apply.
inline bool BelowNormalSingles(double d) {
  constexpr std::uint64_t kSmallestNormal = std::bit_cast<std::uint64_t>(0x1p-126);
  return std::bit_cast<std::uint64_t>(d) - 1 < kSmallestNormal - 1;
}

// Texel r of the column here, for ordinary light values.
inline void SmoothTexel(const float* left, float* here, const float* right, int r) {
  const double w = kDiagonal;
  float s = left[r - 1] * kDiagonal;
  s = s + left[r];
  const double d1 = static_cast<double>(s) + static_cast<double>(left[r + 1]) * w;
  s = static_cast<float>(d1);
  s = s + here[r + 1];
  const double d2 = static_cast<double>(s) + static_cast<double>(right[r + 1]) * w;
  s = static_cast<float>(d2);
  s = s + right[r];
  const double d3 = static_cast<double>(s) + static_cast<double>(right[r - 1]) * w;
  s = static_cast<float>(d3);
  s = s + here[r - 1];
  s = s + here[r] * 2.0f;
  const double q = static_cast<double>(s) * kInverseDivisor;
  if (OnMidpoint(d1) | OnMidpoint(d2) | OnMidpoint(d3) | NearMidpoint(q) | BelowNormalSingles(d1) |
      BelowNormalSingles(d2) | BelowNormalSingles(d3) | BelowNormalSingles(q)) [[unlikely]] {
    here[r] = LiteralTexel(left, here, right, r);
  } else {
    here[r] = static_cast<float>(q);
  }
}

// The columns smoothed together: more chains of additions in flight than one
// column's chain, whose every step waits for the one before.
constexpr int kColumnsTogether = 4;

// Rows 1 .. last of the count (1 .. kColumnsTogether) neighbouring columns
// at columns[0 .. count - 1] together, each two rows behind the one before it:
// texel r of a column needs rows up to r + 1 of the column before smoothed and
// rows from r - 1 on of the column after not yet, and the chains of additions
// of the columns overlap. left and right are the columns on either side.
void SmoothColumnRun(const float* left, float* const* columns, int count, const float* right, int last) {
  auto texel = [&](int q, int r) {
    SmoothTexel(q == 0 ? left : columns[q - 1], columns[q], q == count - 1 ? right : columns[q + 1], r);
  };
  const int lag = 2 * (count - 1);
  for (int r = 1; r <= last + lag; ++r) {
    if (count == kColumnsTogether && r > lag && r <= last) {
      for (int q = 0; q < kColumnsTogether; ++q) texel(q, r - 2 * q);
    } else {
      for (int q = 0; q < count; ++q)
        if (const int row = r - 2 * q; row >= 1 && row <= last) texel(q, row);
    }
  }
}

void LiteralRows(const float* left, float* here, const float* right, int first, int last) {
  for (int r = first; r < last; ++r) here[r] = LiteralTexel(left, here, right, r);
}

// Waits until the pass before has finished column `column`; false when the
// smoothing is stopped instead.
bool WaitForColumn(const std::atomic<int>& finished, int column, const std::stop_token& stop) {
  for (int spins = 0; finished.load(std::memory_order_acquire) < column; ++spins) {
    if (stop.stop_requested()) return false;
    if (spins < 1024) {
      _mm_pause();
    } else {
      std::this_thread::yield();
    }
  }
  return true;
}

}  // namespace

void TransposeSquare(float* cells, int n) {
  constexpr int kTile = 32;
  auto at = [&](int a, int b) -> float& { return cells[static_cast<std::size_t>(a) * n + b]; };
  auto rows = [&](int from, int to) {
    for (int a0 = from; a0 < to; a0 += kTile)
      for (int b0 = a0; b0 < n; b0 += kTile)
        for (int a = a0; a < std::min(a0 + kTile, n); ++a)
          for (int b = (b0 == a0 ? a + 1 : b0); b < std::min(b0 + kTile, n); ++b) std::swap(at(a, b), at(b, a));
  };
  // Tile rows hold less work further down: split them so both halves swap
  // about as many cells.
  const int tiles = (n + kTile - 1) / kTile;
  const int split = static_cast<int>(tiles - tiles / 1.41421356) * kTile;
  if (n < 512) {
    rows(0, n);
    return;
  }
  ShareWithHelperThread([&](std::stop_token) { rows(std::min(split, n), n); },
                        [&](std::stop_token) { rows(0, std::min(split, n)); });
}

void SmoothLightMap(float* cells, int n, int passes, bool ordinary, const std::function<void(int)>& beginPass,
                    const std::function<void(std::int64_t)>& yieldFor) {
  const int last = n - 2;
  auto column = [&](int c) { return cells + static_cast<std::size_t>(c) * n; };
  // The columns smoothed together from column c.
  auto together = [&](int c) { return std::min(kColumnsTogether, last - c + 1); };
  // Smooths the columns together from column c; returns the last one done.
  auto smooth = [&](int c) {
    const int count = together(c);
    if (!ordinary) {
      for (int k = c; k < c + count; ++k) LiteralRows(column(k - 1), column(k), column(k + 1), 1, last + 1);
    } else {
      float* columns[kColumnsTogether];
      for (int q = 0; q < count; ++q) columns[q] = column(c + q);
      SmoothColumnRun(column(c - 1), columns, count, column(c + count), last);
    }
    return c + count - 1;
  };
  if (!SecondCoreAvailable() || passes < 2 || last < 64) {
    for (int pass = 1; pass <= passes; ++pass) {
      beginPass(pass);
      for (int c = 1; c <= last; c += kColumnsTogether) {
        yieldFor(static_cast<std::int64_t>(together(c)) * last);
        smooth(c);
      }
    }
    return;
  }

  // finished[p]: the last column that pass p has finished; pass 0 is the map
  // as it comes. Pass p may smooth column c once pass p - 1 has finished c + 1
  // (the columns smoothed together once it has finished the one after them).
  std::vector<std::atomic<int>> finished(static_cast<std::size_t>(passes) + 1);
  finished[0].store(last);
  // The odd passes run on the calling thread, which also makes every yield;
  // the even ones on the helper. Returns false when stopped.
  auto run = [&](int pass, bool caller, const std::stop_token& stop) {
    for (int c = 1; c <= last; c += kColumnsTogether) {
      if (caller) yieldFor(static_cast<std::int64_t>(together(c)) * last);
      if (!WaitForColumn(finished[pass - 1], std::min(c + together(c), last), stop)) return false;
      finished[pass].store(smooth(c), std::memory_order_release);
    }
    return true;
  };
  ShareWithHelperThread(
      [&](const std::stop_token& stop) {
        for (int pass = 2; pass <= passes; pass += 2)
          if (!run(pass, false, stop)) return;
      },
      [&](const std::stop_token& stop) {
        for (int pass = 1; pass <= passes; ++pass) {
          beginPass(pass);
          if (pass % 2 == 1) {
            if (!run(pass, true, stop)) return;
          } else {
            yieldFor(static_cast<std::int64_t>(last) * last);
          }
        }
      });
}

}  // namespace landscape
