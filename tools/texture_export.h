#pragma once
// Writes every tile texture of a built landscape into one RGB PNG.
#include <string>

#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"

namespace tools {

// One 8-bit RGB PNG of (n x T) x (n x T) pixels: pixel (column gx, row gy) is
// texel (gx, gy) of the landscape's tile textures after the edge pass. Fails
// with std::runtime_error when the file cannot be written.
void WriteTexturePng(const std::string& path, const landscape::tGLCustomRandomHDS& landscape,
                     platform::TGLMaterialLibrary& library);

}  // namespace tools
