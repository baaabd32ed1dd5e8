#pragma once
// Writes every tile texture of a built landscape into one RGB PNG.
#include <cstdint>
#include <string>
#include <vector>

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

// The same PNG as bytes in memory (png_file.h's EncodePng, on both cores,
// yielding); failures name name.
std::vector<std::uint8_t> EncodeTexturePng(const std::string& name, const landscape::tGLCustomRandomHDS& landscape,
                                           platform::TGLMaterialLibrary& library);

}  // namespace exporting
