#pragma once
// A 24-bit bitmap: rows of blue, green, red bytes, row 0 at the top.
#include <cstdint>
#include <vector>

namespace platform {

// A 24-bit colour: red in the lowest byte, then green, then blue.
using TColor24 = std::uint32_t;

class TBitmap24 {
 public:
  TBitmap24() = default;
  TBitmap24(int width, int height) { SetSize(width, height); }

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

  const std::vector<std::uint8_t>& Bytes() const { return pixels_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
