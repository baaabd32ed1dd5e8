#pragma once
// The terrain's GLSL 3.30 programs, and what their inputs mean.
//
// The vertex stage places one vertex of the shared node mesh: its grid point in
// the node, the height fetched from the height grid (16-bit integers in a
// buffer texture, the cheapest fetch for a software rasteriser), and the CDLOD
// morph: by the vertex's level-of-detail distance from the eye (across the
// ground with the eye gap, lod_levels.h), odd vertices glide onto
// the coarser grid's vertex below them, the height following linearly, until
// at the morph end the mesh is exactly the coarser one. The fragment stage
// modulates the material's emission colour by its texture (no lighting) and
// blends in the linear, eye-radial fog.
#include <cmath>

#include "platform/gl/lod_levels.h"

namespace platform::gl {

extern const char* const kTerrainVertexShader;
extern const char* const kTerrainFragmentShader;

// Stands for an infinite distance in the shaders' inputs (an infinity would
// make NaNs there).
inline constexpr float kShaderInfinity = 1e30f;

// How the fragment stage uses the material's texture (uTextureMode).
enum class ShaderTextureMode : int { kNone = 0, kModulate = 1, kReplace = 2 };

// A level's morph as the vertex stage takes it (uPiece.zw), in single
// precision: where it starts and one over its length. A level that never
// morphs starts at kShaderInfinity.
struct VertexMorph {
  float start = kShaderInfinity;
  float inverseLength = 0;
};
inline VertexMorph VertexMorphOf(const LodLevel& level) {
  if (!std::isfinite(level.morphStart) || !(level.morphEnd > level.morphStart)) return {};
  return {static_cast<float>(level.morphStart), static_cast<float>(1.0 / (level.morphEnd - level.morphStart))};
}

}  // namespace platform::gl
