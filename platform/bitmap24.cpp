/*
 * Hands out the pixel memory shared by many bitmaps. BytesFor rounds each bitmap's bytes up to
 * whole cache lines and multiplies by the count. The constructors take a block of that size, and
 * Take carves slices from it with one atomic counter, so two threads may take at once. SetSize
 * gives a bitmap its black pixels through the bitmap's own allocator.
 */
#include "platform/bitmap24.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace platform {
namespace {

// Slices start on a cache line, so no two bitmaps share one.
constexpr std::size_t kSliceAlignment = 64;

// Rounds up to a multiple of 64: 100 bytes give 128, 128 stay 128 and 0 stays 0.
std::size_t SliceBytes(std::size_t bytes) { return (bytes + kSliceAlignment - 1) / kSliceAlignment * kSliceAlignment; }

std::size_t PixelBytesOf(int width, int height) {
  return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 3;
}

}  // namespace

std::size_t PixelBlock::BytesFor(std::size_t count, int width, int height) {
  const std::size_t slice = SliceBytes(PixelBytesOf(width, height));
  if (slice != 0 && count > SIZE_MAX / slice) throw std::bad_alloc();
  return count * slice;
}

PixelBlock::PixelBlock(std::size_t count, int width, int height) : block_(BytesFor(count, width, height)) {}

PixelBlock::PixelBlock(std::size_t count, int width, int height, LargeBlock fresh) {
  const std::size_t bytes = BytesFor(count, width, height);
  if (fresh.Bytes() != bytes) {
    fresh = LargeBlock();
    fresh = LargeBlock(bytes);
  }
  block_ = std::move(fresh);
}

std::uint8_t* PixelBlock::Take(std::size_t bytes) {
  const std::size_t slice = SliceBytes(bytes);
  const std::size_t at = used_.fetch_add(slice, std::memory_order_relaxed);
  // Checks the end against the block size without forming at + slice, which could wrap. A refused
  // slice still advances used_, so every later Take of a slice that size is refused too.
  if (slice > block_.Bytes() || at > block_.Bytes() - slice) return nullptr;
  return static_cast<std::uint8_t*>(block_.Data()) + at;
}

void TBitmap24::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
}

}  // namespace platform
