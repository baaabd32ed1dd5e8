#pragma once
// The OpenGL textures of library materials. A material's texture is uploaded
// once, when it is first drawn, with mipmaps when its minification filter uses
// them; its name is kept in the material's Texture.Handle. Textures the library
// gives up (ReleaseTextureHandle, deleted materials) are deleted at the next
// frame, while the context is current. Only names made here are ever deleted:
// a handle left over from an earlier context is made afresh.
#include <QOpenGLFunctions_3_3_Core>
#include <unordered_map>

namespace platform {
class TGLLibMaterial;
class TGLMaterialLibrary;
}  // namespace platform

namespace platform::gl {

class MaterialTextures {
 public:
  explicit MaterialTextures(QOpenGLFunctions_3_3_Core& gl) : gl_(gl) {}
  // Deletes every texture made here; the context must be current.
  ~MaterialTextures();
  MaterialTextures(const MaterialTextures&) = delete;
  MaterialTextures& operator=(const MaterialTextures&) = delete;

  // The texture of material, made on first use; 0 when the material's texture
  // is disabled, has no image, or the image exceeds the largest texture size.
  GLuint TextureOf(TGLLibMaterial& material);
  // Deletes the textures that library released since the last call.
  void DeleteReleased(TGLMaterialLibrary& library);
  int Count() const { return static_cast<int>(made_.size()); }

 private:
  QOpenGLFunctions_3_3_Core& gl_;
  std::unordered_map<GLuint, const TGLLibMaterial*> made_;
  GLint maxSize_ = 0;
};

}  // namespace platform::gl
