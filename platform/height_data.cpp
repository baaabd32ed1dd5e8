/*
 * Stores a tile's heights in one of three cell types, converts between types by way of floats, and
 * reads any cell as a float. Cells lie row by row, with row r starting at r x Size.
 */
#include "platform/height_data.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// v rounded to the nearest integer (halves to even) and held inside lo..hi;
// not-a-number gives 0.
float RoundedInto(float v, float lo, float hi) {
  // NaN must be caught first, because clamp passes it through and the integer cast after it would
  // be undefined.
  if (std::isnan(v)) return 0.0f;
  // nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5 gives
  // 2 and 3.5 gives 4.
  return std::clamp(std::nearbyint(v), lo, hi);
}

}  // namespace

std::int16_t SmallIntHeight(float h) { return static_cast<std::int16_t>(RoundedInto(h, -32768.0f, 32767.0f)); }

THeightData::THeightData(int left, int top, int size, THeightDataType type)
    : left_(left), top_(top), size_(std::max(size, 0)), type_(type) {}

void THeightData::Allocate(THeightDataType type) {
  // Swapping with empty vectors frees the old storage outright, which clear would keep.
  std::vector<std::uint8_t>().swap(bytes_);
  std::vector<std::int16_t>().swap(smallInts_);
  std::vector<float>().swap(singles_);
  const std::size_t n = CellCount();
  switch (type) {
    case THeightDataType::hdtByte: bytes_.assign(n, 0); break;
    case THeightDataType::hdtSmallInt: smallInts_.assign(n, 0); break;
    case THeightDataType::hdtSingle: singles_.assign(n, 0.0f); break;
  }
  type_ = type;
}

void THeightData::ConvertToType(THeightDataType type) {
  if (type == type_) return;
  const std::size_t n = CellCount();
  // The heights are read out in the old type before Allocate empties all three vectors.
  std::vector<float> heights(n);
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x) heights[RowStart(y) + x] = Height(x, y);
  Allocate(type);
  for (std::size_t i = 0; i < n; ++i) {
    switch (type) {
      case THeightDataType::hdtByte:
        // Bytes saturate, so -3.2 becomes 0 and 300 becomes 255.
        bytes_[i] = static_cast<std::uint8_t>(RoundedInto(heights[i], 0.0f, 255.0f));
        break;
      case THeightDataType::hdtSmallInt:
        smallInts_[i] = SmallIntHeight(heights[i]);
        break;
      case THeightDataType::hdtSingle: singles_[i] = heights[i]; break;
    }
  }
}

std::size_t THeightData::DataBytes() const {
  // At most one vector is non-empty, so this sum is the current type's storage.
  return bytes_.size() + smallInts_.size() * sizeof(std::int16_t) + singles_.size() * sizeof(float);
}

std::uint8_t* THeightData::ByteRow(int row) { return bytes_.data() + RowStart(row); }
std::int16_t* THeightData::SmallIntRow(int row) { return smallInts_.data() + RowStart(row); }
float* THeightData::SingleRow(int row) { return singles_.data() + RowStart(row); }
const std::uint8_t* THeightData::ByteRow(int row) const { return bytes_.data() + RowStart(row); }
const std::int16_t* THeightData::SmallIntRow(int row) const { return smallInts_.data() + RowStart(row); }
const float* THeightData::SingleRow(int row) const { return singles_.data() + RowStart(row); }

float THeightData::Height(int x, int y) const {
  const std::size_t i = RowStart(y) + static_cast<std::size_t>(x);
  switch (type_) {
    // Before Allocate, the vector is empty and every cell reads 0 instead of indexing nothing.
    case THeightDataType::hdtByte: return bytes_.empty() ? 0.0f : bytes_[i];
    case THeightDataType::hdtSmallInt: return smallInts_.empty() ? 0.0f : smallInts_[i];
    case THeightDataType::hdtSingle: return singles_.empty() ? 0.0f : singles_[i];
  }
  return 0.0f;
}

}  // namespace platform
