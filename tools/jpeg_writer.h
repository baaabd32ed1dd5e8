#pragma once
// Encodes pixels as a JPEG file in memory, for the texture generator and tests.
#include <cstdint>
#include <vector>

#include "platform/bitmap24.h"

namespace tools {

// How the samples handed to EncodeJpeg are laid out, per pixel.
enum class JpegSamples {
  kBgr,   // blue, green, red bytes, as in a 24-bit bitmap row; written as a colour JPEG
  kGrey,  // one byte; written as a greyscale JPEG
  kCmyk,  // cyan, magenta, yellow, black bytes; written as a CMYK JPEG
};

struct JpegWriteOptions {
  int quality = 90;         // 1..100, libjpeg's quality scale
  bool fullChroma = false;  // colour at full resolution instead of halved both ways
  bool progressive = false;  // libjpeg's standard progression of scans instead of one scan
};

// Encodes width x height pixels (rows of width x the layout's bytes, row 0 at
// the top, no padding) as a baseline (or progressive) JPEG with optimised
// Huffman tables.
// Expects positive sizes. Fails with std::runtime_error if libjpeg refuses.
std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* samples, int width, int height, JpegSamples layout,
                                     const JpegWriteOptions& options);

// The same for a 24-bit bitmap.
std::vector<std::uint8_t> EncodeJpeg(const platform::TBitmap24& image, const JpegWriteOptions& options);

}  // namespace tools
