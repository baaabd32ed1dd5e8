#pragma once
// Writes every tile texture of a built landscape into one RGB PNG.
#include <string>

#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"

namespace exporting {

// One 8-bit RGB PNG of (n x T) x (n x T) pixels: pixel (column gx, row gy) is
// texel (gx, gy) of the landscape's tile textures after the edge pass. Fails
// with std::runtime_error when the library does not hold the landscape's
// tile textures, and with WriteError when the file cannot be written, leaving
// no file then.
void WriteTexturePng(const std::string& path, const landscape::tGLCustomRandomHDS& landscape,
                     platform::TGLMaterialLibrary& library);

}  // namespace exporting
