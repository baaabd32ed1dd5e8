#pragma once
// Writes every tile texture of a built landscape into one RGB PNG.
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "export/ordered_blocks.h"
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

// The same PNG as bytes in memory, compressed as png_file.h's EncodePng does
// with sharing (BlockSharing::ThisThreadOnly on a helper thread, while nothing
// changes the library); failures name name. A stop requested through stop ends
// it with TextureEncodingStopped.
std::vector<std::uint8_t> EncodeTexturePng(const std::string& name, const landscape::tGLCustomRandomHDS& landscape,
                                           platform::TGLMaterialLibrary& library, BlockSharing sharing,
                                           std::stop_token stop = {});

class TextureEncodingStopped : public std::runtime_error {
 public:
  TextureEncodingStopped() : std::runtime_error("the texture's encoding was stopped") {}
};

}  // namespace exporting
