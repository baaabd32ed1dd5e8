#pragma once
// The shading steps written out literally, point by point and texel by texel,
// without any of the engine's shortcuts. The engine's faster steps must give
// the same bits; these are the yardstick they are compared with.
#include <memory>
#include <vector>

#include "landscape/rzGLRandomHDS.h"
#include "platform/bitmap24.h"

namespace shading_reference {

void ComputeNormals(landscape::tGLCustomRandomHDS& l);
void ComputeLightMap(landscape::tGLCustomRandomHDS& l);
// The light map's smoothing passes, texel by texel in place.
void SmoothLightMap(landscape::tMapOfSingle& light, int passes);
// The painted and edge-averaged tile bitmaps, [i][j] at i * n + j.
std::vector<std::unique_ptr<platform::TBitmap24>> CreateTextures(landscape::tGLCustomRandomHDS& l);

}  // namespace shading_reference
