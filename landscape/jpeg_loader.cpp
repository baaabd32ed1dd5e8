#include "landscape/jpeg_loader.h"

#include <stdexcept>

namespace landscape {

std::unique_ptr<platform::TBitmap24> LoadJpegBitmap(const std::string& fileName) {
  throw std::runtime_error("Cannot open file " + fileName);
}

}  // namespace landscape
