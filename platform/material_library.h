#pragma once
// The material library: named texture materials that the terrain renderer draws
// tiles with. Names are kept unique; a lookup by name finds the first material
// added under it. The graphics texture is made lazily by the drawing layer, so
// headless code never needs a graphics context.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap24.h"
#include "platform/vector_geometry.h"

namespace platform {

enum class TGLMinFilter { miNearest, miLinear, miNearestMipmapNearest, miLinearMipmapNearest, miNearestMipmapLinear, miLinearMipmapLinear };
enum class TGLMagFilter { maNearest, maLinear };
enum class TGLTextureMode { tmDecal, tmModulate, tmBlend, tmReplace };
enum class TGLTextureWrap { twBoth, twNone, twVertical, twHorizontal };

struct TGLTexture {
  TBitmap24 Image;  // the material's own copy of the pixels
  TGLMinFilter MinFilter = TGLMinFilter::miLinearMipmapLinear;
  TGLMagFilter MagFilter = TGLMagFilter::maLinear;
  TGLTextureMode TextureMode = TGLTextureMode::tmModulate;
  TGLTextureWrap TextureWrap = TGLTextureWrap::twBoth;
  bool Disabled = false;
  // Name of the graphics texture object; 0 while none was made. Only the drawing
  // layer creates it.
  unsigned Handle = 0;
};

struct TGLFaceProperties {
  TColorVector Emission{0, 0, 0, 1};
};

struct TGLMaterial {
  TGLTexture Texture;
  TGLFaceProperties FrontProperties;
};

class TGLLibMaterial {
 public:
  std::string Name;
  TGLMaterial Material;
  // Number of scene objects that draw with this material right now.
  int UserCount = 0;
};

class TGLMaterialLibrary {
 public:
  TGLMaterialLibrary() = default;
  ~TGLMaterialLibrary();
  TGLMaterialLibrary(const TGLMaterialLibrary&) = delete;
  TGLMaterialLibrary& operator=(const TGLMaterialLibrary&) = delete;

  // Adds a texture material holding a copy of image, with trilinear minification,
  // linear magnification, modulate mode, texture enabled. A name already present
  // gets the smallest number from 1 upward appended that makes it free.
  TGLLibMaterial& AddTextureMaterial(const std::string& name, const TBitmap24& image);
  // The first material added under name, or null.
  TGLLibMaterial* LibMaterialByName(const std::string& name);

  int Count() const { return static_cast<int>(materials_.size()); }
  TGLLibMaterial& Material(int index) { return *materials_[index]; }

  // Use counting by the objects that draw with a material.
  void RegisterUser(TGLLibMaterial& material) { ++material.UserCount; }
  void UnregisterUser(TGLLibMaterial& material) { if (material.UserCount > 0) --material.UserCount; }

  // Deletes every material that nothing uses; repeats the pass, from the last
  // material to the first, until a pass deletes nothing. Returns how many went.
  int DeleteUnusedMaterials();

  // Releases the graphics texture of a material (the material stays).
  void ReleaseTextureHandle(TGLLibMaterial& material);
  // Graphics texture names released since the drawing layer last collected them;
  // it deletes them while its context is current.
  std::vector<unsigned> TakeReleasedHandles();

 private:
  std::vector<std::unique_ptr<TGLLibMaterial>> materials_;
  std::vector<unsigned> releasedHandles_;
};

}  // namespace platform
