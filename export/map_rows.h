#pragma once
// Picture rows from a map. A map keeps each column contiguous, so a row read
// point by point touches a new cache line, and on a large map a new page, at
// every point; the rows are made a band at a time instead, each column's run
// of the band read at once, and the runs a few columns on asked for ahead, so
// that the memory's latency is not waited for column after column.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "landscape/maps.h"

namespace exporting {

// Rows a band holds: a cache line of single-precision values.
inline constexpr int kMapRowsPerBand = 16;
// Columns ahead whose runs are fetched while this one's are converted.
inline constexpr int kMapColumnsAhead = 8;

// A filler of rows of a picture of map (png_file.h's PngRowsFiller), one pixel
// a point: pixel(map[x][y], out) writes the pixelBytes bytes of point (x, y).
// It only reads, so it may run on two threads at once; map must outlive it.
template <typename T, typename Pixel>
std::function<void(int first, int count, std::uint8_t* rows)> MapRows(const landscape::tSquareMap<T>& map,
                                                                      std::size_t pixelBytes, Pixel pixel) {
  return [&map, pixelBytes, pixel](int first, int count, std::uint8_t* rows) {
    const int side = map.Side();
    const std::size_t rowBytes = static_cast<std::size_t>(side) * pixelBytes;
    for (int band = first; band < first + count; band += kMapRowsPerBand) {
      const int end = std::min(first + count, band + kMapRowsPerBand);
      for (int x = 0; x < side; ++x) {
        if (x + kMapColumnsAhead < side) {
          __builtin_prefetch(map[x + kMapColumnsAhead] + band);
          __builtin_prefetch(map[x + kMapColumnsAhead] + end - 1);
        }
        const T* column = map[x];
        std::uint8_t* out =
            rows + static_cast<std::size_t>(band - first) * rowBytes + static_cast<std::size_t>(x) * pixelBytes;
        for (int y = band; y < end; ++y, out += rowBytes) pixel(column[y], out);
      }
    }
  };
}

}  // namespace exporting
