#pragma once
// Writes a height map as raw 32-bit floats.
#include <string>

#include "landscape/maps.h"

namespace exporting {

// Writes the side x side heights as little-endian IEEE float32 without a
// header, row by row: for y = 0 .. side - 1, for x = 0 .. side - 1,
// heights[x][y] (image column = first map index). Throws WriteError when the
// file cannot be written, leaving no file then.
void WriteRawHeights(const std::string& path, const landscape::tMapOfSingle& heights);

}  // namespace exporting
