#include "platform/bitmap24.h"

#include <algorithm>

namespace platform {

void TBitmap24::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
}

}  // namespace platform
