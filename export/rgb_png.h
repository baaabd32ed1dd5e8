#pragma once
// An 8-bit RGB picture held in memory written as a PNG file (the map picture
// of orvanta-gen --map).
#include <cstdint>
#include <string>
#include <vector>

namespace exporting {

// Writes width x height pixels, rows top to bottom, red, green, blue bytes a
// pixel, as an 8-bit RGB PNG, whole or not at all. Throws std::invalid_argument
// when rgb does not hold width x height x 3 bytes, and WriteError when the file
// cannot be written, leaving no file then.
void WriteRgbPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace exporting
