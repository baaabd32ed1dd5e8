#pragma once
// Square two-dimensional maps indexed [x][y]: the first index is the column x,
// the second the row y. Storage is column by column, so map[x] is a contiguous
// column and map[x][y] the cell. A large map lives in a block of its own that
// takes huge pages where the system offers them (platform/large_block.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "landscape/extended_precision.h"
#include "landscape/memory_budget.h"
#include "platform/large_block.h"
#include "platform/vector_geometry.h"

namespace landscape {

template <typename T>
class tSquareMap {
  // Cells are copied as bytes, and fresh memory's zero bytes are zero cells.
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  tSquareMap() = default;
  tSquareMap(tSquareMap&& other) noexcept : side_(std::exchange(other.side_, 0)), cells_(std::move(other.cells_)) {}
  tSquareMap& operator=(tSquareMap&& other) noexcept {
    side_ = std::exchange(other.side_, 0);
    cells_ = std::move(other.cells_);
    return *this;
  }
  tSquareMap(const tSquareMap& other) : side_(other.side_), cells_(other.Bytes()) {
    if (side_) std::memcpy(cells_.Data(), other.cells_.Data(), Bytes());
  }
  tSquareMap& operator=(const tSquareMap& other) {
    if (this != &other) *this = tSquareMap(other);
    return *this;
  }

  // The bytes of the cells of a map side x side (wrapping where they overflow).
  static std::size_t BytesFor(std::int64_t side) {
    return static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * sizeof(T);
  }

  // Points per side.
  int Side() const { return side_; }
  bool Empty() const { return side_ == 0; }

  // Resizes to side x side. Cells that existed keep their values; new cells are
  // zero. Fails with std::bad_alloc when the map would not fit in memory; the
  // map is then unchanged.
  void Resize(int side) { Resize(side, platform::LargeBlock()); }
  // The same, taking the cells from fresh (a block of zero bytes) when it has
  // exactly their size; fresh is freed otherwise.
  void Resize(int side, platform::LargeBlock fresh) {
    side = std::max(side, 0);
    if (side == side_) return;
    const std::size_t n = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    if (fresh.Bytes() != BytesFor(side) || n == 0) {
      fresh = platform::LargeBlock();
      EnsureAllocatable(n, sizeof(T));
      fresh = platform::LargeBlock(n * sizeof(T));
    }
    platform::LargeBlock cells = std::move(fresh);  // zero bytes: zero cells
    const int keep = std::min(side, side_);
    for (int x = 0; x < keep; ++x)
      std::copy_n((*this)[x], keep, static_cast<T*>(cells.Data()) + static_cast<std::ptrdiff_t>(x) * side);
    cells_ = std::move(cells);
    side_ = side;
  }
  // Makes the map empty and frees its memory.
  void Release() {
    cells_ = platform::LargeBlock();
    side_ = 0;
  }
  void Fill(const T& value) { std::fill_n(Data(), static_cast<std::size_t>(side_) * side_, value); }

  T* operator[](int x) { return Data() + static_cast<std::ptrdiff_t>(x) * side_; }
  const T* operator[](int x) const { return Data() + static_cast<std::ptrdiff_t>(x) * side_; }
  T* Data() { return static_cast<T*>(cells_.Data()); }
  const T* Data() const { return static_cast<const T*>(cells_.Data()); }

 private:
  std::size_t Bytes() const { return static_cast<std::size_t>(side_) * side_ * sizeof(T); }

  int side_ = 0;
  platform::LargeBlock cells_;
};

using tMapOfSingle = tSquareMap<float>;
using tMapOfVector = tSquareMap<platform::TVector4f>;
using tMapOfCount = tSquareMap<std::uint32_t>;

}  // namespace landscape
