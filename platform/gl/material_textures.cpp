/*
 * Uploads each library material's texture image on its first request and records which material
 * each made name belongs to. A material's Handle is reused only when that record names the same
 * material object. Otherwise, as with a handle from another context, a new texture is made and its
 * name is written back into the material. DeleteReleased and the destructor delete only names in
 * that record.
 */
#include "platform/gl/material_textures.h"

#include "platform/gl/tile_paint.h"
#include "platform/material_library.h"

namespace platform::gl {
namespace {

GLint MinFilterOf(TGLMinFilter f) {
  switch (f) {
    case TGLMinFilter::miNearest: return GL_NEAREST;
    case TGLMinFilter::miLinear: return GL_LINEAR;
    case TGLMinFilter::miNearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
    case TGLMinFilter::miLinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
    case TGLMinFilter::miNearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
    case TGLMinFilter::miLinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
  }
  // An unlisted filter value falls back to trilinear filtering.
  return GL_LINEAR_MIPMAP_LINEAR;
}

// Only the two non-mipmap filters skip mipmap generation; a mipmapped filter on a texture without
// levels would leave it incomplete.
bool UsesMipmaps(TGLMinFilter f) { return f != TGLMinFilter::miNearest && f != TGLMinFilter::miLinear; }

}  // namespace

MaterialTextures::~MaterialTextures() {
  for (const auto& [name, material] : made_) gl_.glDeleteTextures(1, &name);
}

GLuint MaterialTextures::TextureOf(TGLLibMaterial& material) {
  TGLTexture& t = material.Material.Texture;
  if (!HasTexturePixels(material)) return 0;
  if (t.Handle != 0) {
    const auto it = made_.find(t.Handle);
    // The number alone does not settle a match; the same name must have been made for this very
    // material.
    if (it != made_.end() && it->second == &material) return t.Handle;
  }
  // The limit is queried once, on the first upload, and kept.
  if (maxSize_ == 0) gl_.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
  // Too large an image returns 0 and leaves Handle untouched, so each later call makes the same
  // check.
  if (t.Image.Width() > maxSize_ || t.Image.Height() > maxSize_) return 0;
  GLuint name = 0;
  gl_.glGenTextures(1, &name);
  gl_.glBindTexture(GL_TEXTURE_2D, name);
  // Bitmap rows are tightly packed blue, green, red; row 0 (the top) becomes
  // t = 0, the tile's first row of grid points.
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Blue, green, red bytes go into an RGBA8 texture, with alpha filled as 1.
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Image.Width(), t.Image.Height(), 0, GL_BGR, GL_UNSIGNED_BYTE,
                   t.Image.Bytes().data());
  const bool mipmaps = UsesMipmaps(t.MinFilter);
  if (mipmaps) gl_.glGenerateMipmap(GL_TEXTURE_2D);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilterOf(t.MinFilter));
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                      t.MagFilter == TGLMagFilter::maNearest ? GL_NEAREST : GL_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, RepeatsAlongS(t) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, RepeatsAlongT(t) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  t.Handle = name;
  made_[name] = &material;
  return name;
}

void MaterialTextures::DeleteReleased(TGLMaterialLibrary& library) {
  // Names never made here, such as those from an earlier context, are skipped.
  for (unsigned name : library.TakeReleasedHandles()) {
    const auto it = made_.find(name);
    if (it == made_.end()) continue;
    const GLuint n = name;
    gl_.glDeleteTextures(1, &n);
    made_.erase(it);
  }
}

}  // namespace platform::gl
