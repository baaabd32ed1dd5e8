#include "export/shading_images.h"

#include <algorithm>

#include "export/map_rows.h"
#include "export/mesh_normals.h"
#include "export/png_file.h"

namespace exporting {
namespace {

// v x 255 rounded to the nearest integer (halves to even), kept in 0 .. 255.
std::uint8_t Byte(double v) {
  const double scaled = v * 255.0;
  if (!(scaled > 0)) return 0;
  if (scaled >= 255.0) return 255;
  // Adding 2^52 leaves a double of this size no bits for a fraction, so the
  // sum is rounded to the nearest integer, halves to even, as nearbyint does,
  // without a library call for each of the light map's millions of points.
  constexpr double kNoFraction = 0x1p52;
  return static_cast<std::uint8_t>((scaled + kNoFraction) - kNoFraction);
}

}  // namespace

void NormalPixel(const platform::TVector4f& n, std::uint8_t* rgb) {
  rgb[0] = Byte((static_cast<double>(n.x) + 1.0) / 2.0);
  rgb[1] = Byte((1.0 - static_cast<double>(n.z)) / 2.0);
  rgb[2] = Byte((static_cast<double>(n.y) + 1.0) / 2.0);
}

std::uint8_t LightPixel(float light) { return Byte(light); }

void WriteNormalsPng(AtomicFile& file, const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic) {
  const int side = heights.Side();
  const MeshNormals normals(heights, frame, cyclic);
  // Column by column within a band of rows: each point reads its column and
  // the two beside it, which lie along the rows in memory.
  WritePng(file, {side, side, 8, PngColour::Rgb}, [&normals, side](int first, int count, std::uint8_t* rows) {
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(side);
    for (int band = first; band < first + count; band += kMapRowsPerBand) {
      const int end = std::min(first + count, band + kMapRowsPerBand);
      for (int x = 0; x < side; ++x) {
        std::uint8_t* out = rows + static_cast<std::size_t>(band - first) * rowBytes + 3 * static_cast<std::size_t>(x);
        for (int y = band; y < end; ++y, out += rowBytes) {
          float n[3];
          normals.At(x, y, n);
          NormalPixel({n[0], n[1], n[2], 0}, out);
        }
      }
    }
  });
}

void WriteLightPng(AtomicFile& file, const landscape::tMapOfSingle& light) {
  const int side = light.Side();
  WritePng(file, {side, side, 8, PngColour::Grey},
               MapRows(light, 1, [](float v, std::uint8_t* out) { *out = LightPixel(v); }));
}

}  // namespace exporting
