#pragma once
// The drainage area of a build as a flow map: a 16-bit greyscale PNG, one pixel
// per map point, image column = first map index (x), image row = second (y).
#include <cstdint>

#include "export/atomic_file.h"
#include "landscape/maps.h"

namespace exporting {

// An area as a 16-bit sample: ln(area) / ln(largest) x 65535, formed at
// extended precision and rounded to the nearest integer with halves to even;
// 0 for an area of 1 (or less), and everywhere when the largest area is 1.
std::uint16_t FlowSample(std::uint32_t area, std::uint32_t largest);

// The largest area of the map.
std::uint32_t LargestArea(const landscape::tMapOfCount& areas);

// A 16-bit greyscale PNG of the areas into file, pixel (x, y) the FlowSample
// of areas[x][y]; the commit is the caller's. Throws WriteError naming the
// file and the reason.
void WriteFlowPng(AtomicFile& file, const landscape::tMapOfCount& areas);

}  // namespace exporting
