/*
 * Checks that an in-memory RGB buffer matches its size, then writes it as a committed PNG whose
 * row filler copies whole rows straight from the buffer.
 */
#include "export/rgb_png.h"

#include <cstring>
#include <stdexcept>

#include "export/png_file.h"

namespace exporting {

void WriteRgbPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  const PngLayout layout{width, height, 8, PngColour::Rgb};
  const std::size_t rowBytes = PngRowBytes(layout);
  if (width < 1 || height < 1 || rgb.size() != rowBytes * static_cast<std::size_t>(height))
    throw std::invalid_argument("cannot write " + path + ": the picture's pixels do not match its size");
  WritePngFile(path, layout, [&rgb, rowBytes](int first, int count, std::uint8_t* rows) {
    // Row first starts at first x rowBytes: a 10-pixel-wide picture has 30-byte rows, so rows 2 to
    // 4 are bytes 60 to 149.
    std::memcpy(rows, rgb.data() + static_cast<std::size_t>(first) * rowBytes, static_cast<std::size_t>(count) * rowBytes);
  });
}

}  // namespace exporting
