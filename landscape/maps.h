#pragma once
// Square two-dimensional maps indexed [x][y]: the first index is the column x,
// the second the row y. Storage is column by column, so map[x] is a contiguous
// column and map[x][y] the cell.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "landscape/extended_precision.h"
#include "landscape/memory_budget.h"
#include "platform/vector_geometry.h"

namespace landscape {

template <typename T>
class tSquareMap {
 public:
  // Points per side.
  int Side() const { return side_; }
  bool Empty() const { return side_ == 0; }

  // Resizes to side x side. Cells that existed keep their values; new cells are
  // zero. Fails with std::bad_alloc when the map would not fit in memory; the
  // map is then unchanged.
  void Resize(int side) {
    side = std::max(side, 0);
    if (side == side_) return;
    const std::size_t n = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    EnsureAllocatable(n, sizeof(T));
    std::vector<T> cells(n, T{});
    const int keep = std::min(side, side_);
    for (int x = 0; x < keep; ++x)
      std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(x) * side_, keep,
                  cells.begin() + static_cast<std::ptrdiff_t>(x) * side);
    cells_.swap(cells);
    side_ = side;
  }
  // Makes the map empty and frees its memory.
  void Release() {
    std::vector<T>().swap(cells_);
    side_ = 0;
  }
  void Fill(const T& value) { std::fill(cells_.begin(), cells_.end(), value); }

  T* operator[](int x) { return cells_.data() + static_cast<std::ptrdiff_t>(x) * side_; }
  const T* operator[](int x) const { return cells_.data() + static_cast<std::ptrdiff_t>(x) * side_; }
  T* Data() { return cells_.data(); }
  const T* Data() const { return cells_.data(); }

 private:
  int side_ = 0;
  std::vector<T> cells_;
};

using tMapOfSingle = tSquareMap<float>;
using tMapOfVector = tSquareMap<platform::TVector4f>;

}  // namespace landscape
