#include "platform/height_data.h"

#include <algorithm>
#include <cmath>

namespace platform {

THeightData::THeightData(int left, int top, int size, THeightDataType type)
    : left_(left), top_(top), size_(std::max(size, 0)), type_(type) {}

void THeightData::Allocate(THeightDataType type) {
  const std::size_t n = static_cast<std::size_t>(size_) * size_;
  bytes_.clear();
  smallInts_.clear();
  singles_.clear();
  bytes_.shrink_to_fit();
  smallInts_.shrink_to_fit();
  singles_.shrink_to_fit();
  switch (type) {
    case THeightDataType::hdtByte: bytes_.assign(n, 0); break;
    case THeightDataType::hdtSmallInt: smallInts_.assign(n, 0); break;
    case THeightDataType::hdtSingle: singles_.assign(n, 0.0f); break;
  }
  type_ = type;
}

void THeightData::ConvertToType(THeightDataType type) {
  if (type == type_) return;
  const std::size_t n = static_cast<std::size_t>(size_) * size_;
  std::vector<float> values(n);
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x) values[static_cast<std::size_t>(y) * size_ + x] = Height(x, y);
  Allocate(type);
  for (std::size_t i = 0; i < n; ++i) {
    const float v = values[i];
    switch (type) {
      case THeightDataType::hdtByte:
        bytes_[i] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
        break;
      case THeightDataType::hdtSmallInt:
        smallInts_[i] = static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f));
        break;
      case THeightDataType::hdtSingle: singles_[i] = v; break;
    }
  }
}

std::size_t THeightData::DataBytes() const {
  return bytes_.size() + smallInts_.size() * sizeof(std::int16_t) + singles_.size() * sizeof(float);
}

std::uint8_t* THeightData::ByteRow(int row) { return bytes_.data() + static_cast<std::size_t>(row) * size_; }
std::int16_t* THeightData::SmallIntRow(int row) { return smallInts_.data() + static_cast<std::size_t>(row) * size_; }
float* THeightData::SingleRow(int row) { return singles_.data() + static_cast<std::size_t>(row) * size_; }
const std::uint8_t* THeightData::ByteRow(int row) const {
  return bytes_.data() + static_cast<std::size_t>(row) * size_;
}
const std::int16_t* THeightData::SmallIntRow(int row) const {
  return smallInts_.data() + static_cast<std::size_t>(row) * size_;
}
const float* THeightData::SingleRow(int row) const { return singles_.data() + static_cast<std::size_t>(row) * size_; }

float THeightData::Height(int x, int y) const {
  const std::size_t i = static_cast<std::size_t>(y) * size_ + x;
  switch (type_) {
    case THeightDataType::hdtByte: return bytes_.empty() ? 0.0f : bytes_[i];
    case THeightDataType::hdtSmallInt: return smallInts_.empty() ? 0.0f : smallInts_[i];
    case THeightDataType::hdtSingle: return singles_.empty() ? 0.0f : singles_[i];
  }
  return 0.0f;
}

}  // namespace platform
