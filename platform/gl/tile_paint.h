#pragma once
// How a tile's look colours its ground, unlit: the one rule the drawer and the
// far field both follow.
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_shaders.h"
#include "platform/vector_geometry.h"

namespace platform {
class TGLLibMaterial;
struct TGLTexture;
}  // namespace platform

namespace platform::gl {

struct TilePaint {
  TColorVector colour{1, 1, 1, 1};
  ShaderTextureMode texture = ShaderTextureMode::kNone;
};

// Whether material has a texture with pixels to show.
bool HasTexturePixels(const TGLLibMaterial& material);
// Whether texture repeats along s (its width) and t (its height); it is
// clamped to its edge texels along the other directions.
bool RepeatsAlongS(const TGLTexture& texture);
bool RepeatsAlongT(const TGLTexture& texture);

// The paint of look: its material's emission (the renderer's own emission
// without a material), modulated or replaced by the material's texture when
// textured says it is shown. A textured material without emission (black, the
// library's default, as for the window's "Default") shows its texture as it is
// rather than black.
TilePaint PaintOf(const TileLook& look, bool textured, const TColorVector& rendererEmission);

}  // namespace platform::gl
