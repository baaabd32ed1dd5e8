#pragma once
// The material library: named texture materials that the terrain renderer draws
// tiles with. Names are kept unique; a lookup by name finds the first material
// added under it. The graphics texture is made lazily by the drawing layer, so
// headless code never needs a graphics context.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bitmap24.h"
#include "platform/vector_geometry.h"

namespace platform {

enum class TGLMinFilter {
  miNearest,
  miLinear,
  miNearestMipmapNearest,
  miLinearMipmapNearest,
  miNearestMipmapLinear,
  miLinearMipmapLinear
};
enum class TGLMagFilter { maNearest, maLinear };
enum class TGLTextureMode { tmDecal, tmModulate, tmBlend, tmReplace };
// Which directions the texture repeats in.
enum class TGLTextureWrap { twBoth, twNone, twVertical, twHorizontal };

struct TGLTexture {
  TBitmap24 Image;  // the material's own copy of the pixels
  TGLMinFilter MinFilter = TGLMinFilter::miLinearMipmapLinear;
  TGLMagFilter MagFilter = TGLMagFilter::maLinear;
  TGLTextureMode TextureMode = TGLTextureMode::tmModulate;
  TGLTextureWrap TextureWrap = TGLTextureWrap::twBoth;
  bool Disabled = false;
  // Name of the graphics texture object; 0 while none was made. Only the drawing
  // layer creates it, on first use.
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
  explicit TGLLibMaterial(std::string name) : Name(std::move(name)) {}

  // Fixed at creation: the library finds its materials by name.
  const std::string Name;
  TGLMaterial Material;
  // Number of uses by the scene objects that draw with this material right now.
  int UserCount = 0;
};

class TGLMaterialLibrary {
 public:
  TGLMaterialLibrary() = default;
  TGLMaterialLibrary(const TGLMaterialLibrary&) = delete;
  TGLMaterialLibrary& operator=(const TGLMaterialLibrary&) = delete;

  // Adds, after every material present, a texture material holding its own copy
  // of image's pixels, with trilinear minification (miLinearMipmapLinear), linear
  // magnification, modulate mode and the texture enabled. A name already present
  // gets the smallest number from 1 upward appended that makes it free, so
  // "Default" added three times gives "Default", "Default1", "Default2".
  TGLLibMaterial& AddTextureMaterial(const std::string& name, const TBitmap24& image);
  // The same, taking over image's pixels instead of copying them; image is left
  // to be destroyed.
  TGLLibMaterial& AddTextureMaterial(const std::string& name, TBitmap24&& image);
  // The first material added under name (the only one, names being unique), or null.
  TGLLibMaterial* LibMaterialByName(const std::string& name);
  const TGLLibMaterial* LibMaterialByName(const std::string& name) const;

  // Materials in the order they were added. Expects 0 <= index < Count().
  int Count() const { return static_cast<int>(materials_.size()); }
  TGLLibMaterial& Material(int index) { return *materials_[static_cast<std::size_t>(index)]; }
  const TGLLibMaterial& Material(int index) const { return *materials_[static_cast<std::size_t>(index)]; }

  // One use of material by an object that draws with it begins / ends. Every
  // RegisterUser is balanced by one UnregisterUser; extra ones are ignored.
  void RegisterUser(TGLLibMaterial& material) { ++material.UserCount; }
  void UnregisterUser(TGLLibMaterial& material) {
    if (material.UserCount > 0) --material.UserCount;
  }

  // Moves every material of other, in its order and under its name, to the end
  // of this library; other is left empty. Throws std::logic_error, moving
  // nothing, when a name is present in both (free the materials of that name
  // here first) or a material of other is in use.
  void MoveMaterialsFrom(TGLMaterialLibrary& other);

  // Deletes every material that nothing uses, in passes from the last material
  // to the first, until a pass deletes nothing; releases their graphics textures.
  // Returns how many materials went. Their names become free again.
  int DeleteUnusedMaterials();

  // Releases the graphics texture of a material; the material stays and the
  // drawing layer makes the texture anew if it is drawn again.
  void ReleaseTextureHandle(TGLLibMaterial& material);
  // Graphics texture names released since the drawing layer last collected them;
  // it deletes them while its context is current.
  std::vector<unsigned> TakeReleasedHandles();

 private:
  std::vector<std::unique_ptr<TGLLibMaterial>> materials_;
  std::unordered_map<std::string, TGLLibMaterial*> byName_;
  std::vector<unsigned> releasedHandles_;
};

}  // namespace platform
