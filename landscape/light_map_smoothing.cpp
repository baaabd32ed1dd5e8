// Smoothing of the light map, column after column, in place.
//
// Each texel's sum is formed at extended precision and rounded to a single
// after every term. Terms of weight 1 and 2 add two singles, which single
// arithmetic rounds exactly the same way. A diagonal term adds a product of
// two singles; its exact sum rounded to a double differs from the extended
// result only when that double lies exactly halfway between two singles, and
// the division by the kernel weight only near such a midpoint: those rare
// texels are computed literally at extended precision. Four texels are
// computed at once, in the lanes of SSE2 registers, by the same operations.
//
// A texel reads the new values of the column before and the old ones of the
// column after. So the work goes in strips of a few columns, pass after pass,
// the two cores taking turns: each strip follows the one before it a few rows
// behind, on the other core.
#include "landscape/light_map_smoothing.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <stop_token>
#include <thread>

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

// Where a texel's neighbours lie in memory: the texel of the next column
// `column` singles on, that of the next row `row` singles on.
struct Strides {
  std::ptrdiff_t column, row;
  // The offset of the texel dc columns and dr rows on.
  std::ptrdiff_t Of(int dc, int dr) const { return dc * column + dr * row; }
};

// The texel at, between the column before (new values) and the one after
// (old values), term by term at extended precision.
float LiteralTexel(const float* at, Strides m) {
  float terms[9];
  for (int k = 0; k < 9; ++k) terms[k] = at[m.Of(NeighbourTable[k].dj, NeighbourTable[k].di)];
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

// The texel at, as LiteralTexel, for ordinary light values.
inline void SmoothTexel(float* at, Strides m) {
  const double w = kDiagonal;
  float s = at[m.Of(-1, -1)] * kDiagonal;
  s = s + at[m.Of(-1, 0)];
  const double d1 = static_cast<double>(s) + static_cast<double>(at[m.Of(-1, 1)]) * w;
  s = static_cast<float>(d1);
  s = s + at[m.Of(0, 1)];
  const double d2 = static_cast<double>(s) + static_cast<double>(at[m.Of(1, 1)]) * w;
  s = static_cast<float>(d2);
  s = s + at[m.Of(1, 0)];
  const double d3 = static_cast<double>(s) + static_cast<double>(at[m.Of(1, -1)]) * w;
  s = static_cast<float>(d3);
  s = s + at[m.Of(0, -1)];
  s = s + at[0] * 2.0f;
  const double q = static_cast<double>(s) * kInverseDivisor;
  if (OnMidpoint(d1) | OnMidpoint(d2) | OnMidpoint(d3) | NearMidpoint(q) | BelowNormalSingles(d1) |
      BelowNormalSingles(d2) | BelowNormalSingles(d3) | BelowNormalSingles(q)) [[unlikely]] {
    at[0] = LiteralTexel(at, m);
  } else {
    at[0] = static_cast<float>(q);
  }
}

// Four singles a stride apart.
inline __m128 Gather(const float* at, std::ptrdiff_t stride) {
  return _mm_movelh_ps(_mm_unpacklo_ps(_mm_load_ss(at), _mm_load_ss(at + stride)),
                       _mm_unpacklo_ps(_mm_load_ss(at + 2 * stride), _mm_load_ss(at + 3 * stride)));
}
inline void Scatter(float* at, std::ptrdiff_t stride, __m128 v) {
  _mm_store_ss(at, v);
  _mm_store_ss(at + stride, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
  _mm_store_ss(at + 2 * stride, _mm_movehl_ps(v, v));
  _mm_store_ss(at + 3 * stride, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
}
// first, then lanes 0 .. 2 of rest.
inline __m128 FirstThenLanes(float first, __m128 rest) {
  return _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(rest), 4)), _mm_set_ss(first));
}
// The four singles as doubles: lanes 0 and 1, lanes 2 and 3.
inline __m128d LowLanes(__m128 v) { return _mm_cvtps_pd(v); }
inline __m128d HighLanes(__m128 v) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(3, 2, 3, 2))));
}
inline __m128 Singles(__m128d low, __m128d high) { return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)); }
// s + v x kDiagonal, the sum at double precision.
struct DiagonalSum {
  __m128d low, high;
};
inline DiagonalSum AddDiagonal(__m128 s, __m128 v) {
  const __m128d w = _mm_set1_pd(kDiagonal);
  return {_mm_add_pd(LowLanes(s), _mm_mul_pd(LowLanes(v), w)), _mm_add_pd(HighLanes(s), _mm_mul_pd(HighLanes(v), w))};
}
// For each of the two doubles, zero or a positive normal double: all ones in
// its low word unless it lies near a midpoint between singles (NearMidpoint),
// all ones in its high word unless it lies below the smallest normal single
// (BelowNormalSingles).
inline __m128i SureWords(__m128d d) {
  // Unsigned comparisons as signed ones of the words plus 2^31: away from a
  // midpoint, (low word & 0x1FFFFFFF) - (0x10000000 - 64) > 128; a zero or
  // a value from the smallest normal single on, high word - 1 >= 0x380FFFFF.
  constexpr auto kHighAbove = static_cast<std::int32_t>(0xB80FFFFEu);
  constexpr auto kLowAbove = static_cast<std::int32_t>(0x80000080u);
  const __m128i words =
      _mm_add_epi32(_mm_and_si128(_mm_castpd_si128(d), _mm_set_epi32(-1, 0x1FFFFFFF, -1, 0x1FFFFFFF)),
                    _mm_set_epi32(0x7FFFFFFF, 0x70000040, 0x7FFFFFFF, 0x70000040));
  return _mm_cmpgt_epi32(words, _mm_set_epi32(kHighAbove, kLowAbove, kHighAbove, kLowAbove));
}

// Rows each column of a strip runs behind the one before it. Texel r of a
// column needs rows up to r + 1 of the column before smoothed and rows from
// r - 1 on of the column after not yet; two would do, but four rows apart the
// texels of neighbouring columns wait less for each other's results.
constexpr int kLag = 4;

// Steps from .. to - 1 of the four neighbouring columns from first on (the
// texel of row 0 of the first column), of ordinary light values, column j at
// row step - kLag j, which is a row of the map for every column with the row
// two up in the map too (3 kLag + 2 <= from, to <= last + 1): the four texels
// of a step at once, as SmoothTexel computes each. The neighbourhoods move
// down a row each step, and a column's smoothed texels pass on to the next
// column's lane rather than being read again.
void SmoothQuadSteps(float* first, Strides m, int from, int to) {
  const std::ptrdiff_t lane = m.Of(1, -kLag);  // from one column's texel to the next one's
  float* at = first + m.Of(0, from);          // lane 0's texel
  auto gather = [&](int dc, int dr) { return Gather(at + m.Of(dc, dr), lane); };
  // Lane j's neighbourhood: the column before (left, new values), its own and
  // the one after (right, old values), rows one up, level and one down; and
  // its own column's row two up.
  __m128 leftUp = gather(-1, -1), left = gather(-1, 0), leftDown = gather(-1, 1);
  __m128 upper = gather(0, -2), up = gather(0, -1), here = gather(0, 0), down = gather(0, 1);
  __m128 rightUp = gather(1, -1), right = gather(1, 0), rightDown = gather(1, 1);
  const __m128 diagonal = _mm_set1_ps(kDiagonal);
  const __m128d inverseDivisor = _mm_set1_pd(kInverseDivisor);
  for (int step = from;;) {
    __m128 s = _mm_add_ps(_mm_mul_ps(leftUp, diagonal), left);
    const DiagonalSum d1 = AddDiagonal(s, leftDown);
    s = _mm_add_ps(Singles(d1.low, d1.high), down);
    const DiagonalSum d2 = AddDiagonal(s, rightDown);
    s = _mm_add_ps(Singles(d2.low, d2.high), right);
    const DiagonalSum d3 = AddDiagonal(s, rightUp);
    s = _mm_add_ps(_mm_add_ps(Singles(d3.low, d3.high), up), _mm_add_ps(here, here));
    const __m128d qLow = _mm_mul_pd(LowLanes(s), inverseDivisor), qHigh = _mm_mul_pd(HighLanes(s), inverseDivisor);
    __m128 smoothed = Singles(qLow, qHigh);
    const __m128i sureLow = _mm_and_si128(_mm_and_si128(SureWords(d1.low), SureWords(d2.low)),
                                          _mm_and_si128(SureWords(d3.low), SureWords(qLow)));
    const __m128i sureHigh = _mm_and_si128(_mm_and_si128(SureWords(d1.high), SureWords(d2.high)),
                                           _mm_and_si128(SureWords(d3.high), SureWords(qHigh)));
    // Lane j is sure when both words of its doubles are.
    const int sureWords =
        _mm_movemask_ps(_mm_castsi128_ps(sureLow)) | _mm_movemask_ps(_mm_castsi128_ps(sureHigh)) << 4;
    if (sureWords != 0xFF) [[unlikely]] {
      alignas(16) float values[4];
      _mm_store_ps(values, smoothed);
      for (int j = 0; j < 4; ++j)
        if ((sureWords >> 2 * j & 3) != 3) values[j] = LiteralTexel(at + j * lane, m);
      smoothed = _mm_load_ps(values);
    }
    Scatter(at, lane, smoothed);
    if (++step == to) return;
    at += m.row;
    // A row down. Lane j's row below in the column before is the row that
    // lane j - 1 smoothed kLag - 2 steps ago.
    static_assert(kLag == 4, "upper holds the texels of kLag - 2 steps ago");
    leftUp = left;
    left = leftDown;
    leftDown = FirstThenLanes(at[m.Of(-1, 1)], upper);
    upper = up;
    up = smoothed;
    here = down;
    down = gather(0, 1);
    rightUp = right;
    right = rightDown;
    rightDown = gather(1, 1);
  }
}

// Steps from .. to - 1 of smoothing rows 1 .. last of the count neighbouring
// columns from first on (the texel of row 0 of the first column) together: in
// step s, column q smooths row s - kLag q (where that is a row), and the
// chains of additions of the columns overlap, where one column's chain would
// wait at every step for the one before. Steps 1 .. last + kLag (count - 1)
// smooth every row; taking them in consecutive ranges does the same, and so
// does taking the steps of four columns at a time, then those of the next
// four.
template <bool kOrdinary>
void SmoothSteps(float* first, Strides m, int count, int last, int from, int to) {
  for (int q0 = 0; q0 < count; q0 += 4) {
    const int columns = std::min(4, count - q0);
    float* quad = first + m.Of(q0, 0);
    // In the quad's own steps (from - kLag q0 on), its column j smooths row
    // step - kLag j.
    auto one = [&](int step) {
      for (int j = 0; j < columns; ++j) {
        const int row = step - kLag * j;
        if (row < 1 || row > last) continue;
        float* at = quad + m.Of(j, row);
        if constexpr (kOrdinary) {
          SmoothTexel(at, m);
        } else {
          at[0] = LiteralTexel(at, m);
        }
      }
    };
    const int begin = from - kLag * q0, end = to - kLag * q0;
    // The steps in which every column of a full quad has a row, and the row
    // two up.
    const int fullFrom = std::clamp(3 * kLag + 2, begin, end), fullTo = std::clamp(last + 1, fullFrom, end);
    if (!kOrdinary || columns < 4 || fullFrom == fullTo) {
      for (int step = begin; step < end; ++step) one(step);
      continue;
    }
    for (int step = begin; step < fullFrom; ++step) one(step);
    SmoothQuadSteps(quad, m, fullFrom, fullTo);
    for (int step = fullTo; step < end; ++step) one(step);
  }
}

// The columns of a strip.
constexpr int kColumnsPerStrip = 32;

// The smoothing cut into strips: strip k smooths the columns FirstColumn(k) ..
// FirstColumn(k) + Width(k) - 1 together in pass Pass(k), steps 1 .. Steps(k)
// of SmoothSteps. In strip order the passes come one after the other, each
// column after column.
class Strips {
 public:
  Strips(int last, int passes)
      : last_(last), perPass_(last > 0 ? (last + kColumnsPerStrip - 1) / kColumnsPerStrip : 0), passes_(passes) {}

  int Count() const { return perPass_ * passes_; }
  int Pass(int k) const { return k / perPass_ + 1; }
  int FirstColumn(int k) const { return k % perPass_ * kColumnsPerStrip + 1; }
  int Width(int k) const { return std::min(kColumnsPerStrip, last_ - FirstColumn(k) + 1); }
  int Steps(int k) const { return last_ + kLag * (Width(k) - 1); }
  // The texels of the strips before strip k.
  std::int64_t TexelsBefore(int k) const {
    return (static_cast<std::int64_t>(Pass(k) - 1) * last_ + FirstColumn(k) - 1) * last_;
  }

 private:
  int last_;
  int perPass_;
  int passes_;
};

// The caller's yields, counted over the whole smoothing in strip order: the
// texels of every pass after that pass's beginPass.
class PassYields {
 public:
  PassYields(int last, int passes, const std::function<void(int)>& beginPass,
             const std::function<void(std::int64_t)>& yieldFor)
      : perPass_(static_cast<std::int64_t>(std::max(last, 0)) * std::max(last, 0)),
        passes_(passes),
        beginPass_(beginPass),
        yieldFor_(yieldFor) {}

  // Yields until texels have been yielded for in all.
  void UpTo(std::int64_t texels) {
    while (yielded_ < texels) {
      if (yielded_ == begun_ * perPass_) beginPass_(++begun_);
      const std::int64_t count = std::min(texels, begun_ * perPass_) - yielded_;
      yieldFor_(count);
      yielded_ += count;
    }
  }
  // Yields for the rest, every pass begun.
  void Finish() {
    UpTo(perPass_ * passes_);
    while (begun_ < passes_) beginPass_(++begun_);
  }

 private:
  std::int64_t perPass_;
  int passes_;
  const std::function<void(int)>& beginPass_;
  const std::function<void(std::int64_t)>& yieldFor_;
  std::int64_t yielded_ = 0;
  int begun_ = 0;
};

// Steps of a strip taken between two looks at the strip before it (and two
// reports of progress to the strip after it).
constexpr int kStepsPerChunk = 256;

// What a thread has smoothed: rows 1 .. r of every column of strip k as
// k x (last + 1) + r, which only grows. On a cache line of its own, as the
// other thread reads it while this one writes.
struct alignas(64) StripProgress {
  std::atomic<std::int64_t> done{0};
};

// Waits until progress has reached at least done; false when the smoothing is
// stopped instead.
bool WaitFor(const StripProgress& progress, std::int64_t done, const std::stop_token& stop) {
  for (int spins = 0; progress.done.load(std::memory_order_acquire) < done; ++spins) {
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

void SmoothLightMap(float* cells, int n, int passes, bool ordinary, const std::function<void(int)>& beginPass,
                    const std::function<void(std::int64_t)>& yieldFor) {
  const int last = n - 2;
  const Strips strips(last, passes);
  PassYields yields(last, passes, beginPass, yieldFor);
  const Strides m{1, n};
  auto smooth = [&](int k, int from, int to) {
    float* first = cells + m.Of(strips.FirstColumn(k), 0);
    if (ordinary) {
      SmoothSteps<true>(first, m, strips.Width(k), last, from, to);
    } else {
      SmoothSteps<false>(first, m, strips.Width(k), last, from, to);
    }
  };
  auto done = [&](int k, int rows) { return static_cast<std::int64_t>(k) * (last + 1) + rows; };

  // Thread t of threads takes the strips t, t + threads, ..., a chunk of
  // steps at a time. Its first column reads rows up to one below its step of
  // the column before, new, and of the column after, old; the strip before
  // (the same pass's columns to the left, or the pass before's last ones)
  // must have finished those rows, and with them (each strip following the one
  // before it) the pass before has finished the rows of this strip's columns
  // and the next one's that the strip reads or overwrites. Its later columns
  // follow within the strip. The calling thread (t = 0) yields for its own
  // strip and the other thread's next one before each chunk. Returns false
  // when stopped.
  StripProgress progress[2];
  auto run = [&](int t, int threads, const std::stop_token& stop) {
    for (int k = t; k < strips.Count(); k += threads) {
      const int steps = strips.Steps(k), lag = steps - last;
      int yieldingWidth = 0;
      for (int j = k; j < std::min(k + threads, strips.Count()); ++j) yieldingWidth += strips.Width(j);
      for (int from = 1; from <= steps; from += kStepsPerChunk) {
        const int to = std::min(from + kStepsPerChunk, steps + 1);
        if (t == 0)
          yields.UpTo(strips.TexelsBefore(k) + static_cast<std::int64_t>(std::min(to - 1, last)) * yieldingWidth);
        if (threads > 1 && k > 0 && !WaitFor(progress[(k - 1) % threads], done(k - 1, std::min(to, last)), stop))
          return false;
        smooth(k, from, to);
        progress[t].done.store(done(k, std::clamp(to - 1 - lag, 0, last)), std::memory_order_release);
      }
    }
    return true;
  };
  if (!SecondCoreAvailable() || last < 2 * kMinimumRowsPerCore || strips.Count() < 2) {
    run(0, 1, std::stop_token{});
  } else {
    ShareWithHelperThread([&](const std::stop_token& stop) { run(1, 2, stop); },
                          [&](const std::stop_token& stop) { run(0, 2, stop); });
  }
  yields.Finish();
}

}  // namespace landscape
