/*
 * Holds the GLSL 3.30 sources of the terrain program. The vertex shader turns each point of the
 * shared piece mesh into a grid position from the piece and node uniforms. It fetches that point's
 * height from the integer height buffer and morphs the point toward the coarser level. The
 * fragment shader colours the point from emission and texture and blends in linear fog.
 */
#include "platform/gl/terrain_shaders.h"

namespace platform::gl {

// The morph weight k rises from 0 at the morph start to 1 one morph length later: with start 100
// and 1/length 0.02, a distance of 125 gives 0.5. Points with an odd coordinate slide one step
// back toward the even point and take its height, so at k = 1 only the coarser grid remains.
const char* const kTerrainVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aGrid;        // grid point of the piece mesh

uniform mat4 uModelToClip;                 // model (u, h, v) to clip space
uniform vec3 uAxis;                        // scene units per u step, height unit, v step
uniform vec3 uEye;                         // the eye in the model's scene frame
uniform float uEyeGapSquared;              // the eye's height over the ground's heights, squared
uniform vec4 uNode;                        // node corner u, v; grid step; unused
uniform vec4 uPiece;                       // piece corner in the node (steps); morph start; 1 / morph length
uniform vec4 uTexMap;                      // texture origin u, v; s and t per grid step
uniform isamplerBuffer uHeights;       // the height grid, row after row
uniform ivec4 uHeightGrid;                 // grid point of texel (0, 0); grid size
uniform int uWraps;                        // the grid repeats (endless ground)

out vec2 vTexCoord;
out float vEyeDistance;

float HeightAt(vec2 p) {
  ivec2 i = ivec2(p) - uHeightGrid.xy;
  if (uWraps != 0)
    i = i % uHeightGrid.zw;                // the drawer keeps i >= 0
  else
    i = clamp(i, ivec2(0), uHeightGrid.zw - 1);
  return float(texelFetch(uHeights, i.y * uHeightGrid.z + i.x).r);
}

void main() {
  vec2 g = uPiece.xy + aGrid;
  vec2 p = uNode.xy + g * uNode.z;
  float h = HeightAt(p);
  // The morph follows the level-of-detail distance: across the ground, with the eye gap.
  vec2 across = vec2(p.x * uAxis.x, p.y * uAxis.z) - uEye.xz;
  float k = clamp((sqrt(dot(across, across) + uEyeGapSquared) - uPiece.z) * uPiece.w, 0.0, 1.0);
  vec2 odd = g - 2.0 * floor(g * 0.5);
  if (k > 0.0 && odd.x + odd.y > 0.0) {
    vec2 below = p - odd * uNode.z;
    h = mix(h, HeightAt(below), k);
    p = p - odd * (uNode.z * k);
  }
  vec3 model = vec3(p.x, h, p.y);
  gl_Position = uModelToClip * vec4(model, 1.0);
  vTexCoord = (p - uTexMap.xy) * uTexMap.zw;
  vEyeDistance = distance(model * uAxis, uEye);
}
)";

// The fog weight falls from 1 at the fog start to 0 at its end: with start 50 and end 100, a
// distance of 75 mixes in half the fog colour.
const char* const kTerrainFragmentShader = R"(#version 330 core
in vec2 vTexCoord;
in float vEyeDistance;

uniform sampler2D uTexture;
uniform int uTextureMode;                  // ShaderTextureMode: 0 none, 1 modulate, 2 replace
uniform vec4 uColor;                       // the material's emission
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFog;                         // fog end; 1 / (end - start)

out vec4 fragColor;

void main() {
  // Sampled once, before the branches: a software rasteriser runs both arms of
  // a branch for every fragment, and the lookup is most of a fragment's cost.
  vec3 texel = texture(uTexture, vTexCoord).rgb;
  vec3 c = uColor.rgb;
  if (uTextureMode == 1)
    c *= texel;
  else if (uTextureMode == 2)
    c = texel;
  if (uFogOn != 0)
    c = mix(uFogColor, c, clamp((uFog.x - vEyeDistance) * uFog.y, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace platform::gl
