/*
 * Builds the terrain frame's per-axis scale from the dummy cube's scale and the renderer's scale.
 */
#include "platform/gl/terrain_frame.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {

// Ignores the height axis and takes absolute values, since u runs along -X.
double TerrainFrame::HorizontalStep() const { return std::max(std::abs(axis.x), std::abs(axis.z)); }

TerrainFrame MakeTerrainFrame(const TGLCoordinates& cubeScale, const TGLCoordinates& rendererScale) {
  TerrainFrame f;
  f.axis = {-static_cast<double>(cubeScale.x) * rendererScale.x,
            static_cast<double>(cubeScale.y) * rendererScale.z / 128.0,
            static_cast<double>(cubeScale.z) * rendererScale.y};
  return f;
}

}  // namespace platform::gl
