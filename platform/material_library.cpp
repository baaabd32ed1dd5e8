#include "platform/material_library.h"

namespace platform {

TGLMaterialLibrary::~TGLMaterialLibrary() = default;

TGLLibMaterial& TGLMaterialLibrary::AddTextureMaterial(const std::string& name, const TBitmap24& image) {
  std::string unique = name;
  if (LibMaterialByName(unique)) {
    for (int k = 1;; ++k) {
      unique = name + std::to_string(k);
      if (!LibMaterialByName(unique)) break;
    }
  }
  auto m = std::make_unique<TGLLibMaterial>();
  m->Name = unique;
  m->Material.Texture.Image = image;
  m->Material.Texture.MinFilter = TGLMinFilter::miLinearMipmapLinear;
  m->Material.Texture.MagFilter = TGLMagFilter::maLinear;
  m->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
  m->Material.Texture.Disabled = false;
  materials_.push_back(std::move(m));
  return *materials_.back();
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& name) {
  for (auto& m : materials_)
    if (m->Name == name) return m.get();
  return nullptr;
}

int TGLMaterialLibrary::DeleteUnusedMaterials() {
  int deleted = 0;
  bool again = true;
  while (again) {
    again = false;
    for (int i = Count() - 1; i >= 0; --i) {
      if (materials_[i]->UserCount == 0) {
        ReleaseTextureHandle(*materials_[i]);
        materials_.erase(materials_.begin() + i);
        ++deleted;
        again = true;
      }
    }
  }
  return deleted;
}

void TGLMaterialLibrary::ReleaseTextureHandle(TGLLibMaterial& material) {
  if (material.Material.Texture.Handle != 0) {
    releasedHandles_.push_back(material.Material.Texture.Handle);
    material.Material.Texture.Handle = 0;
  }
}

std::vector<unsigned> TGLMaterialLibrary::TakeReleasedHandles() {
  std::vector<unsigned> out;
  out.swap(releasedHandles_);
  return out;
}

}  // namespace platform
