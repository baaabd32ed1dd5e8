#pragma once
// Picture rows from a map. A map keeps each column contiguous, so a row read
// point by point touches a new cache line, and on a large map a new page, at
// every point; the rows are made a band at a time instead, each column's run
// of the band read at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace exporting {

// Rows a band holds: a cache line of single-precision values.
inline constexpr int kMapRowsPerBand = 16;

// A filler of the rows of a side x side picture for WritePngFile (or any
// writer that asks for rows 0, 1, ... in order): pixel(x, y, out) writes the
// pixelBytes bytes of point (x, y).
template <typename Pixel>
std::function<void(int y, std::uint8_t* row)> MapRows(int side, std::size_t pixelBytes, Pixel pixel) {
  const std::size_t rowBytes = static_cast<std::size_t>(side) * pixelBytes;
  auto band = std::make_shared<std::unique_ptr<std::uint8_t[]>>(new std::uint8_t[rowBytes * kMapRowsPerBand]);
  return [=](int y, std::uint8_t* row) {
    std::uint8_t* rows = band->get();
    const int first = y - y % kMapRowsPerBand;
    if (y == first) {
      const int last = std::min(side, first + kMapRowsPerBand);
      for (int x = 0; x < side; ++x)
        for (int r = first; r < last; ++r)
          pixel(x, r, rows + static_cast<std::size_t>(r - first) * rowBytes + static_cast<std::size_t>(x) * pixelBytes);
    }
    std::memcpy(row, rows + static_cast<std::size_t>(y - first) * rowBytes, rowBytes);
  };
}

}  // namespace exporting
