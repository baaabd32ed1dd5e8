#pragma once
// The height map as files for game engines and renderers: a 16-bit greyscale
// PNG, the same samples as headerless RAW16, and the exact heights as OpenEXR.
// Image column = first map index (x), image row = second map index (y).
#include <cstdint>
#include <string>

#include "export/atomic_file.h"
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

// Each writer below writes its whole file into file and leaves the commit to
// the caller (atomic_file.h). It throws WriteError naming the file and the
// reason when it cannot write it; a failed append may instead be kept in
// file for its commit.

// A 16-bit greyscale PNG of side x side pixels, pixel (x, y) the sample of
// heights[x][y].
void WriteHeightsPng16(AtomicFile& file, const landscape::tMapOfSingle& heights, const HeightBounds& bounds);

// The same samples as little-endian 16-bit integers without a header, row by
// row.
void WriteHeightsR16(AtomicFile& file, const landscape::tMapOfSingle& heights, const HeightBounds& bounds);

// An OpenEXR image of side x side pixels with one FLOAT channel "Y" holding the
// heights exactly, in height units (ZIP compressed, lossless); OpenEXR's
// message is the reason of its failures.
void WriteHeightsExr(AtomicFile& file, const landscape::tMapOfSingle& heights);

}  // namespace exporting
