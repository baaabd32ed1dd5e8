/*
 * Works out a tile's unlit paint from its look's material, and says whether a material's texture
 * has pixels to show and along which axes it repeats.
 */
#include "platform/gl/tile_paint.h"

#include "platform/material_library.h"

namespace platform::gl {

bool HasTexturePixels(const TGLLibMaterial& material) {
  const TGLTexture& t = material.Material.Texture;
  return !t.Disabled && !t.Image.Empty();
}

bool RepeatsAlongS(const TGLTexture& t) {
  return t.TextureWrap == TGLTextureWrap::twBoth || t.TextureWrap == TGLTextureWrap::twHorizontal;
}

bool RepeatsAlongT(const TGLTexture& t) {
  return t.TextureWrap == TGLTextureWrap::twBoth || t.TextureWrap == TGLTextureWrap::twVertical;
}

TilePaint PaintOf(const TileLook& look, bool textured, const TColorVector& rendererEmission) {
  TilePaint paint;
  paint.colour = rendererEmission;
  // Without a material, the renderer's emission stands and no texture is used.
  if (!look.material) return paint;
  paint.colour = look.material->Material.FrontProperties.Emission;
  if (!textured) return paint;
  paint.texture = look.material->Material.Texture.TextureMode == TGLTextureMode::tmModulate
                      ? ShaderTextureMode::kModulate
                      : ShaderTextureMode::kReplace;
  const TColorVector& c = paint.colour;
  // Only an exactly black emission turns white, whatever its alpha; (0, 0, 0.01) stays as it is.
  if (c.red == 0 && c.green == 0 && c.blue == 0) paint.colour = {1, 1, 1, 1};
  return paint;
}

}  // namespace platform::gl
