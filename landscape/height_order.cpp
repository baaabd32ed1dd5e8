// Points by height: a least-significant-digit radix sort of the height keys,
// eleven bits a pass (three passes, a count table that stays in the first
// cache), each pass stable, starting from cell order.
#include "landscape/height_order.h"

#include <vector>

#include "landscape/progress.h"

namespace landscape {

std::vector<std::int32_t> PointsByHeight(const FlowGrid& grid, const float* heights) {
  const std::size_t n = grid.Points();
  std::vector<std::uint32_t> keys(n), keysOut(n);
  std::vector<std::int32_t> cells(n), cellsOut(n);
  std::size_t i = 0;
  for (int x = 0; x < grid.points; ++x)
    for (int y = 0; y < grid.points; ++y, ++i) {
      cells[i] = grid.Index(x, y);
      keys[i] = HeightKey(heights[cells[i]]);
    }
  constexpr int kDigitBits = 11;
  constexpr std::uint32_t kDigits = 1u << kDigitBits;
  for (int shift = 0; shift < 32; shift += kDigitBits) {
    YieldToUserInterface();
    std::vector<std::size_t> start(kDigits + 1, 0);
    for (const std::uint32_t k : keys) ++start[((k >> shift) & (kDigits - 1)) + 1];
    // A digit that every key shares moves nothing.
    bool shared = false;
    for (std::uint32_t d = 0; d < kDigits && !shared; ++d) shared = start[d + 1] == n;
    if (shared) continue;
    for (std::uint32_t d = 0; d < kDigits; ++d) start[d + 1] += start[d];
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t to = start[(keys[j] >> shift) & (kDigits - 1)]++;
      keysOut[to] = keys[j];
      cellsOut[to] = cells[j];
    }
    keys.swap(keysOut);
    cells.swap(cellsOut);
  }
  return cells;
}

}  // namespace landscape
