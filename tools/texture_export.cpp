#include "tools/texture_export.h"

#include <stdexcept>

namespace tools {

void WriteTexturePng(const std::string& path, const landscape::tGLCustomRandomHDS&, platform::TGLMaterialLibrary&) {
  throw std::runtime_error("texture export is not available yet: " + path);
}

}  // namespace tools
