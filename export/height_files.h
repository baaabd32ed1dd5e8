#pragma once
// The height map as files for game engines and renderers: a 16-bit greyscale
// PNG, the same samples as headerless RAW16, and the exact heights as OpenEXR.
// Image column = first map index (x), image row = second map index (y).
#include <cstdint>
#include <string>

#include "landscape/maps.h"

namespace exporting {

// The lowest and highest height of a map, in height units.
struct HeightBounds {
  float Lowest = 0;
  float Highest = 0;
};

HeightBounds BoundsOf(const landscape::tMapOfSingle& heights);

// A height as a 16-bit sample: (h - Lowest) / (Highest - Lowest) x 65535,
// formed at extended precision and rounded to the nearest integer with halves
// to even; 0 everywhere on a flat map.
std::uint16_t HeightSample(float h, const HeightBounds& bounds);

// A 16-bit greyscale PNG of side x side pixels, pixel (x, y) the sample of
// heights[x][y]. Throws WriteError naming the file and the reason, leaving no
// file then.
void WriteHeightsPng16(const std::string& path, const landscape::tMapOfSingle& heights, const HeightBounds& bounds);

// The same samples as little-endian 16-bit integers without a header, row by
// row. Throws WriteError as above.
void WriteHeightsR16(const std::string& path, const landscape::tMapOfSingle& heights, const HeightBounds& bounds);

// An OpenEXR image of side x side pixels with one FLOAT channel "Y" holding the
// heights exactly, in height units (ZIP compressed, lossless). Throws
// WriteError as above, with OpenEXR's message as the reason.
void WriteHeightsExr(const std::string& path, const landscape::tMapOfSingle& heights);

}  // namespace exporting
