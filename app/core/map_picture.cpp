#include "app/core/map_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/tile_textures.h"
#include "landscape/both_cores.h"

namespace app {
namespace {

// How the samples along one axis fall into the pixels along it. With n
// samples and m pixels, pixel p covers the samples from p n / m to (p + 1) n / m.
// Counted in steps of g / m sample (g the greatest common divisor of n and m),
// pixel p covers [p n / g, (p + 1) n / g) and sample t covers [t m / g,
// (t + 1) m / g): every overlap is a whole number of steps, and the weights of
// each pixel add up to n / g exactly.
struct AxisCover {
  int Samples = 0;
  std::vector<int> First;  // each pixel's first sample
  std::vector<int> Begin;  // where each pixel's weights begin in Weight; one more entry at the end
  std::vector<std::uint32_t> Weight;
  std::uint64_t Total = 0;  // the sum of each pixel's weights
  // Every pixel covers Total whole samples, each of weight 1 (the samples are
  // a multiple of the pixels): sums need no weighing.
  bool Whole = false;

  int Pixels() const { return static_cast<int>(First.size()); }
  int Count(int p) const { return Begin[p + 1] - Begin[p]; }
};

AxisCover CoverOf(int samples, int pixels) {
  const std::uint64_t g = std::gcd(static_cast<std::uint64_t>(samples), static_cast<std::uint64_t>(pixels));
  const std::uint64_t n = samples / g, m = pixels / g;
  AxisCover cover;
  cover.Samples = samples;
  cover.Total = n;
  cover.Whole = m == 1;
  cover.First.resize(static_cast<std::size_t>(pixels));
  cover.Begin.resize(static_cast<std::size_t>(pixels) + 1);
  for (int p = 0; p < pixels; ++p) {
    const std::uint64_t from = p * n, to = (p + 1) * n;
    const std::uint64_t first = from / m;
    cover.First[p] = static_cast<int>(first);
    cover.Begin[p] = static_cast<int>(cover.Weight.size());
    for (std::uint64_t t = first; t * m < to; ++t)
      cover.Weight.push_back(static_cast<std::uint32_t>(std::min(to, (t + 1) * m) - std::max(from, t * m)));
  }
  cover.Begin[pixels] = static_cast<int>(cover.Weight.size());
  return cover;
}

// Averages a picture of lines (each of along.Samples samples of Channels
// values) over the pixel lines from .. to - 1. For each pixel line the lines
// it covers are first added sample by sample, weighted by across, into
// Column sums (a pass over contiguous memory that the compiler vectorises),
// which are then summed per pixel, weighted by along, into Sum values.
// line(t) gives line t's samples; emit(q, sums) receives pixel line q's
// along.Pixels() x Channels sums, each to be divided by along.Total x
// across.Total.
template <int Channels, typename Column, typename Sum, typename Line, typename Emit>
void AverageOverPixels(const AxisCover& along, const AxisCover& across, int from, int to, Line&& line,
                       Emit&& emit) {
  const std::size_t length = static_cast<std::size_t>(along.Samples) * Channels;
  std::vector<Column> columns(length);
  std::vector<Sum> sums(static_cast<std::size_t>(along.Pixels()) * Channels);
  for (int q = from; q < to; ++q) {
    std::fill(columns.begin(), columns.end(), Column(0));
    Column* c = columns.data();
    for (int k = 0; k < across.Count(q); ++k) {
      const auto* samples = line(across.First[q] + k);
      if (across.Whole) {
        for (std::size_t i = 0; i < length; ++i) c[i] += static_cast<Column>(samples[i]);
      } else {
        const Column w = static_cast<Column>(across.Weight[across.Begin[q] + k]);
        for (std::size_t i = 0; i < length; ++i) c[i] += w * static_cast<Column>(samples[i]);
      }
    }
    for (int p = 0; p < along.Pixels(); ++p) {
      const Column* s = c + static_cast<std::size_t>(along.First[p]) * Channels;
      Sum out[Channels] = {};
      if (along.Whole) {
        for (int i = 0; i < along.Count(p); ++i)
          for (int ch = 0; ch < Channels; ++ch) out[ch] += static_cast<Sum>(s[i * Channels + ch]);
      } else {
        const std::uint32_t* w = along.Weight.data() + along.Begin[p];
        for (int i = 0; i < along.Count(p); ++i)
          for (int ch = 0; ch < Channels; ++ch)
            out[ch] += static_cast<Sum>(w[i]) * static_cast<Sum>(s[i * Channels + ch]);
      }
      for (int ch = 0; ch < Channels; ++ch) sums[static_cast<std::size_t>(p) * Channels + ch] = out[ch];
    }
    emit(q, sums.data());
  }
}

// Runs work(from, to) over the pixel lines 0 .. side - 1 on both cores.
template <typename Work>
void OverPixelLines(int side, Work&& work) {
  constexpr int kMinimumLinesPerCore = 32;
  landscape::OnBothCores(0, side, kMinimumLinesPerCore, work);
}

// Divides sums by one total, rounding to the nearest whole number with halves
// to even. A hardware division per channel would cost more than all the sums
// together, so the quotient is estimated through the reciprocal in double
// precision and then corrected; the result is exact for sums below 2^53.
class RoundedDivision {
 public:
  explicit RoundedDivision(std::uint64_t total) : total_(static_cast<std::int64_t>(total)), inverse_(1.0 / total) {}
  std::uint8_t operator()(std::uint64_t sum) const {
    const std::int64_t s = static_cast<std::int64_t>(sum);
    std::int64_t q = static_cast<std::int64_t>(static_cast<double>(s) * inverse_);
    std::int64_t r = s - q * total_;
    while (r < 0) r += total_, --q;
    while (r >= total_) r -= total_, ++q;
    if (2 * r > total_ || (2 * r == total_ && (q & 1))) ++q;
    return static_cast<std::uint8_t>(q);
  }

 private:
  std::int64_t total_;
  double inverse_;
};

// The lit tile textures, averaged. Texels hold bytes, so every sum is a whole
// number: a column's at most 255 x the texels a side, inside 32 bits for any
// texture that fits in memory (under 2^24 texels a side), a pixel's at most
// 255 x (texels a side)^2, inside 64 bits.
MapPicture TexturePicture(const exporting::TileTextures& texture, int side) {
  const int texels = texture.Side();
  const AxisCover cover = CoverOf(texels, side);
  const RoundedDivision mean(cover.Total * cover.Total);
  MapPicture picture{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3)};
  OverPixelLines(side, [&](int from, int to) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(texels) * 3);
    AverageOverPixels<3, std::uint32_t, std::uint64_t>(
        cover, cover, from, to,
        [&](int gy) {
          texture.RowBgr(gy, row.data());
          return row.data();
        },
        [&](int v, const std::uint64_t* bgr) {
          std::uint8_t* out = picture.Rgb.data() + static_cast<std::size_t>(v) * side * 3;
          for (int u = 0; u < side; ++u) {
            out[3 * u + 0] = mean(bgr[3 * u + 2]);
            out[3 * u + 1] = mean(bgr[3 * u + 1]);
            out[3 * u + 2] = mean(bgr[3 * u + 0]);
          }
        });
  });
  return picture;
}

// The heights averaged over each pixel, [u * side + v], as singles.
std::vector<float> PixelHeights(const landscape::tGLCustomRandomHDS& l, int side) {
  const AxisCover cover = CoverOf(l.MapSize, side);
  const long double total = static_cast<long double>(cover.Total) * cover.Total;
  std::vector<float> heights(static_cast<std::size_t>(side) * side);
  // The map keeps its columns (first index fixed) whole, so the lines here are
  // columns and the pixels are gathered column by column.
  OverPixelLines(side, [&](int from, int to) {
    AverageOverPixels<1, long double, long double>(
        cover, cover, from, to, [&](int x) { return l.HeightMap[x]; },
        [&](int u, const long double* sums) {
          for (int v = 0; v < side; ++v)
            heights[static_cast<std::size_t>(u) * side + v] = static_cast<float>(sums[v] / total);
        });
  });
  return heights;
}

// The heights of each pixel hill-shaded: grey = 255 x the cosine between the
// ground's normal and the direction towards a light at the top-left of the
// picture, 45 degrees high; ground facing away is black.
MapPicture HillShadedPicture(const landscape::tGLCustomRandomHDS& l, int side) {
  const std::vector<float> heights = PixelHeights(l, side);
  const platform::TGLCoordinates& scale = l.RendererScale();
  // Scene units per pixel along the picture's columns and rows, and per height unit.
  const long double pixel = static_cast<long double>(l.MapSize) / side;
  const long double stepU = pixel * scale.x, stepV = pixel * scale.y;
  const long double rise = static_cast<long double>(scale.z) / 128.0L;
  const bool cyclic = l.Cyclic();
  auto at = [&](int u, int v) -> long double { return heights[static_cast<std::size_t>(u) * side + v]; };
  // The neighbours on either side of pixel p and how many pixels lie between them.
  auto neighbours = [&](int p, int& before, int& after) {
    if (cyclic) {
      before = (p + side - 1) % side;
      after = (p + 1) % side;
      return 2;
    }
    before = std::max(p - 1, 0);
    after = std::min(p + 1, side - 1);
    return after - before;
  };
  // Rise per scene unit for a height difference across one or two pixels.
  const long double perU[3] = {0, rise / stepU, rise / (2 * stepU)};
  const long double perV[3] = {0, rise / stepV, rise / (2 * stepV)};
  const long double sqrt2 = std::sqrt(2.0L);
  MapPicture picture{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3)};
  for (int v = 0; v < side; ++v) {
    int up = 0, down = 0;
    const int rows = neighbours(v, up, down);
    for (int u = 0; u < side; ++u) {
      int left = 0, right = 0;
      const int columns = neighbours(u, left, right);
      // Rise per scene unit towards the right and towards the bottom.
      const long double du = (at(right, v) - at(left, v)) * perU[columns];
      const long double dv = (at(u, down) - at(u, up)) * perV[rows];
      // The normal (-du, -dv, 1) against the light (-1, -1, sqrt 2) / 2.
      const long double cosine = (du + dv + sqrt2) / (2.0L * std::sqrt(1.0L + du * du + dv * dv));
      // In 0 .. 255, so the conversion rounds as nearbyint does (halves to even).
      const long grey = std::lrint(255.0L * std::clamp(cosine, 0.0L, 1.0L));
      std::uint8_t* out = picture.Rgb.data() + (static_cast<std::size_t>(v) * side + u) * 3;
      out[0] = out[1] = out[2] = static_cast<std::uint8_t>(grey);
    }
  }
  return picture;
}

}  // namespace

MapPicture MakeMapPicture(const landscape::tGLCustomRandomHDS& l, const platform::TGLMaterialLibrary& library,
                          int side) {
  if (side < kMinMapPictureSide || side > kMaxMapPictureSide)
    throw std::invalid_argument("a map picture is " + std::to_string(kMinMapPictureSide) + " to " +
                                std::to_string(kMaxMapPictureSide) + " pixels a side, not " + std::to_string(side));
  if (l.MapSize < 1 || l.HeightMap.Side() != l.MapSize + 1)
    throw std::runtime_error("there is no landscape to draw a map of");
  if (l.LandCover) return TexturePicture(exporting::TileTextures(l, library), side);
  return HillShadedPicture(l, side);
}

}  // namespace app
