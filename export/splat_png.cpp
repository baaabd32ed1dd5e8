/*
 * Turns a side x side grid of layer numbers into RGBA rows for WritePng, setting at most one
 * channel to 255 per texel when its layer is one of the four starting at firstLayer.
 */
#include "export/splat_png.h"

#include <cstring>

#include "export/png_file.h"

namespace exporting {

void WriteSplatPng(AtomicFile& file, const std::uint8_t* layers, int side, int firstLayer) {
  const std::size_t rowBytes = static_cast<std::size_t>(side) * 4;
  WritePng(file, {side, side, 8, PngColour::Rgba}, [&](int first, int count, std::uint8_t* rows) {
    // Each pixel sets at most one channel, so the rows are zeroed first.
    std::memset(rows, 0, static_cast<std::size_t>(count) * rowBytes);
    for (int y = first; y < first + count; ++y) {
      std::uint8_t* row = rows + static_cast<std::size_t>(y - first) * rowBytes;
      const std::uint8_t* texels = layers + static_cast<std::size_t>(y) * static_cast<std::size_t>(side);
      for (int x = 0; x < side; ++x) {
        // As unsigned, layers below firstLayer wrap to large values, so one check keeps only
        // firstLayer .. firstLayer + 3; e.g. firstLayer 4 and texel 6 give channel 2, blue.
        const unsigned channel = static_cast<unsigned>(texels[x] - firstLayer);
        if (channel < 4) row[4 * x + channel] = 255;
      }
    }
  });
}

}  // namespace exporting
