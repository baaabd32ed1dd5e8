#pragma once
// A 24-bit bitmap: rows of blue, green, red bytes, row 0 at the top.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/large_block.h"

namespace platform {

// A 24-bit colour: red in the lowest byte, then green, then blue.
using TColor24 = std::uint32_t;

// Memory for the pixels of many bitmaps made together (the tile textures of a
// build): one large block, handed out in slices, that lives until the last
// bitmap holding a slice of it is gone. Slices may be taken from two threads.
class PixelBlock {
 public:
  // Room for count bitmaps of width x height pixels.
  PixelBlock(std::size_t count, int width, int height);
  // The same, in fresh (a block of zero bytes) when it has exactly the size
  // needed; fresh is freed otherwise.
  PixelBlock(std::size_t count, int width, int height, LargeBlock fresh);
  // The bytes of the block for count bitmaps of width x height pixels; throws
  // std::bad_alloc when they overflow.
  static std::size_t BytesFor(std::size_t count, int width, int height);

  // A slice of bytes (zero when taken), or null once the block is used up.
  std::uint8_t* Take(std::size_t bytes);
  bool Holds(const void* p) const {
    const auto* b = static_cast<const std::uint8_t*>(block_.Data());
    return b && p >= b && p < b + block_.Bytes();
  }

 private:
  LargeBlock block_;
  std::atomic<std::size_t> used_{0};
};

// The allocator of a bitmap's pixels: from a shared PixelBlock where the bitmap
// was given one (and while it has room), otherwise from the heap. A copy of a
// bitmap keeps its pixels on the heap.
template <typename T>
class PixelAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  PixelAllocator() = default;
  explicit PixelAllocator(std::shared_ptr<PixelBlock> block) : block_(std::move(block)) {}
  template <typename U>
  PixelAllocator(const PixelAllocator<U>& other) : block_(other.block_) {}

  T* allocate(std::size_t n) {
    if (block_)
      if (std::uint8_t* slice = block_->Take(n * sizeof(T))) return reinterpret_cast<T*>(slice);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (block_ && block_->Holds(p)) return;  // the block goes with its last bitmap
    std::allocator<T>().deallocate(p, n);
  }
  PixelAllocator select_on_container_copy_construction() const { return PixelAllocator(); }
  friend bool operator==(const PixelAllocator& a, const PixelAllocator& b) { return a.block_ == b.block_; }

 private:
  template <typename U>
  friend class PixelAllocator;
  std::shared_ptr<PixelBlock> block_;
};

using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

class TBitmap24 {
 public:
  TBitmap24() = default;
  TBitmap24(int width, int height) { SetSize(width, height); }
  // Black, its pixels in a slice of block (on the heap once the block is used up).
  TBitmap24(int width, int height, std::shared_ptr<PixelBlock> block)
      : pixels_(PixelAllocator<std::uint8_t>(std::move(block))) {
    SetSize(width, height);
  }

  // Resizes to width x height; every pixel becomes black. Negative sizes count as 0.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The bytes of one row (3 x Width bytes: blue, green, red per pixel).
  // Expects 0 <= row < Height().
  std::uint8_t* ScanLine(int row) { return pixels_.data() + static_cast<std::size_t>(row) * RowBytes(); }
  const std::uint8_t* ScanLine(int row) const {
    return pixels_.data() + static_cast<std::size_t>(row) * RowBytes();
  }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * 3; }

  // Pixel read and write through a 24-bit colour. Expects the pixel to lie inside.
  TColor24 Pixel(int x, int y) const {
    const std::uint8_t* p = ScanLine(y) + 3 * x;
    return static_cast<TColor24>(p[2]) | (static_cast<TColor24>(p[1]) << 8) | (static_cast<TColor24>(p[0]) << 16);
  }
  void SetPixel(int x, int y, TColor24 c) {
    std::uint8_t* p = ScanLine(y) + 3 * x;
    p[2] = static_cast<std::uint8_t>(c & 0xFF);
    p[1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
    p[0] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
  }

  const PixelBytes& Bytes() const { return pixels_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

 private:
  int width_ = 0;
  int height_ = 0;
  PixelBytes pixels_;
};

}  // namespace platform
