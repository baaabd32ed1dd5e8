#pragma once
// Weight maps for texture layers ("splat maps"): RGBA images in which each
// channel weights one layer, 255 where a texel belongs to that layer and 0
// elsewhere.
#include <cstdint>
#include <string>

#include "export/atomic_file.h"

namespace exporting {

// Writes an 8-bit RGBA PNG of side x side pixels into file for layers
// firstLayer .. firstLayer + 3 (red, green, blue, alpha): pixel (x, y) has 255
// in the channel of layers[y x side + x] when that layer is among the four, 0
// in the others. The commit is the caller's. Throws WriteError naming the file
// and the reason.
void WriteSplatPng(AtomicFile& file, const std::uint8_t* layers, int side, int firstLayer);

}  // namespace exporting
