#pragma once
// The normals of the landscape's mesh and the light map of a build as 8-bit PNG
// images: one pixel per map point for the normals, one per texel for the
// light. Image column = first map index (x), image row = second map index (y).
#include <cstdint>
#include <string>

#include "export/atomic_file.h"
#include "export/axis_scale.h"
#include "landscape/maps.h"

namespace exporting {

// A normal (x along the first map axis, y up, z along the second) as red,
// green and blue: (nx + 1) / 2, (1 - nz) / 2 and (ny + 1) / 2,
// times 255, rounded to the nearest integer with halves to even: a
// tangent-space normal map with Z up and image-up positive.
void NormalPixel(const platform::TVector4f& normal, std::uint8_t* rgb);

// A light factor (0 .. 1) as a grey level: times 255, rounded as above.
std::uint8_t LightPixel(float light);

// An 8-bit RGB PNG of the mesh's normals into file, pixel (x, y) NormalPixel
// of point (x, y)'s normal in MeshNormals(heights, frame, cyclic), so that it
// agrees with a mesh of heights in frame; the commit is the caller's. Throws
// WriteError naming the file and the reason.
void WriteNormalsPng(AtomicFile& file, const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic);

// An 8-bit greyscale PNG of the light map at its own resolution into file,
// pixel (x, y) LightPixel of light[x][y]; as above.
void WriteLightPng(AtomicFile& file, const landscape::tMapOfSingle& light);

}  // namespace exporting
