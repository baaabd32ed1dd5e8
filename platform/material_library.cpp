/*
 * Keeps the materials in an owning list plus a name index that must agree with it. It adds texture
 * materials under unique names, merges libraries, and deletes unused materials. Texture handles
 * freed along the way are collected until TakeReleasedHandles hands them out.
 */
#include "platform/material_library.h"

#include <stdexcept>

#include <algorithm>

namespace platform {

TGLLibMaterial& TGLMaterialLibrary::AddTextureMaterial(const std::string& name, const TBitmap24& image) {
  return AddTextureMaterial(name, TBitmap24(image));
}

TGLLibMaterial& TGLMaterialLibrary::AddTextureMaterial(const std::string& name, TBitmap24&& image) {
  std::string unique = name;
  // A taken name gets the first free numeric suffix: with "Grass" and "Grass1" present, the new
  // material is "Grass2".
  for (int k = 1; byName_.count(unique) != 0; ++k) unique = name + std::to_string(k);
  auto m = std::make_unique<TGLLibMaterial>(unique);
  TGLTexture& texture = m->Material.Texture;
  texture.Image = std::move(image);
  texture.MinFilter = TGLMinFilter::miLinearMipmapLinear;
  texture.MagFilter = TGLMagFilter::maLinear;
  // Modulate mode makes PaintOf multiply the texture by the material's emission.
  texture.TextureMode = TGLTextureMode::tmModulate;
  texture.Disabled = false;
  // Room first, so that the name index and the list never disagree.
  if (materials_.size() == materials_.capacity()) materials_.reserve(std::max<std::size_t>(16, 2 * materials_.size()));
  byName_.emplace(unique, m.get());
  materials_.push_back(std::move(m));
  return *materials_.back();
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& name) {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void TGLMaterialLibrary::MoveMaterialsFrom(TGLMaterialLibrary& other) {
  if (&other == this) return;
  for (const auto& m : other.materials_) {
    // Every name and use count is checked before anything moves, so a clash throws with both
    // libraries unchanged.
    if (byName_.count(m->Name) != 0) throw std::logic_error("The material " + m->Name + " is already in the library");
    if (m->UserCount != 0) throw std::logic_error("The material " + m->Name + " is in use");
  }
  // Room first, so that a failure leaves both libraries as they were.
  materials_.reserve(materials_.size() + other.materials_.size());
  byName_.reserve(byName_.size() + other.materials_.size());
  for (auto& m : other.materials_) {
    byName_.emplace(m->Name, m.get());
    materials_.push_back(std::move(m));
  }
  // The moved-from slots are null after the loop, so the other library's list is emptied rather
  // than left full of nulls.
  other.materials_.clear();
  other.byName_.clear();
  // Handles the other library released are still to be deleted by the drawing layer.
  releasedHandles_.insert(releasedHandles_.end(), other.releasedHandles_.begin(), other.releasedHandles_.end());
  other.releasedHandles_.clear();
}

int TGLMaterialLibrary::DeleteUnusedMaterials() {
  int deleted = 0;
  // Passes repeat until one deletes nothing, so any deletion is always followed by one more pass.
  for (bool again = true; again;) {
    again = false;
    // Walks backwards and nulls slots in place, so the indices stay valid throughout the pass.
    for (std::size_t i = materials_.size(); i-- > 0;) {
      TGLLibMaterial& m = *materials_[i];
      if (m.UserCount != 0) continue;
      ReleaseTextureHandle(m);
      byName_.erase(m.Name);
      materials_[i].reset();
      ++deleted;
      again = true;
    }
    // Close the gaps in one sweep, keeping the order of the survivors.
    materials_.erase(std::remove(materials_.begin(), materials_.end(), nullptr), materials_.end());
  }
  return deleted;
}

void TGLMaterialLibrary::ReleaseTextureHandle(TGLLibMaterial& material) {
  // A handle of 0 means there is none, so no material's handle is queued twice.
  if (material.Material.Texture.Handle == 0) return;
  releasedHandles_.push_back(material.Material.Texture.Handle);
  material.Material.Texture.Handle = 0;
}

std::vector<unsigned> TGLMaterialLibrary::TakeReleasedHandles() {
  std::vector<unsigned> out;
  // Swapping hands over the queue and leaves it empty for the next round.
  out.swap(releasedHandles_);
  return out;
}

}  // namespace platform
