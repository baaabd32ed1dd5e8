/*
 * Keeps the tiles a terrain renderer has taken from its height data source, together with the
 * library material uses they bring, until all are released at once. Changing the source and
 * destroying the renderer both release first, so each tile goes back to the source that handed it
 * out.
 */
#include "platform/terrain_renderer.h"

#include "platform/height_data_source.h"
#include "platform/material_library.h"

namespace platform {

TGLTerrainRenderer::~TGLTerrainRenderer() { SetHeightDataSource(nullptr); }

void TGLTerrainRenderer::SetTileSize(int value) {
  int size = 8;
  while (size < value && size < (1 << 30)) size <<= 1;
  tileSize_ = size;
}

void TGLTerrainRenderer::SetHeightDataSource(THeightDataSource* source) {
  if (source == source_) return;
  ReleaseAllTiles();
  if (source_) source_->DetachRenderer(this);
  source_ = source;
  if (source_) source_->AttachRenderer(this);
}

THeightData* TGLTerrainRenderer::RequestTile(int left, int top) {
  if (!source_) return nullptr;
  THeightData* tile = source_->GetData(left, top, tileSize_ + 1, THeightDataType::hdtSmallInt);
  tilesInUse_.push_back(tile);
  // Counted as a user so that the window's clean-up keeps the materials on show.
  if (MaterialLibrary && !tile->MaterialName.empty())
    if (TGLLibMaterial* m = MaterialLibrary->LibMaterialByName(tile->MaterialName)) {
      materialsInUse_.emplace_back(MaterialLibrary, m);
      MaterialLibrary->RegisterUser(*m);
    }
  return tile;
}

void TGLTerrainRenderer::ReleaseAllTiles() {
  if (source_) {
    for (THeightData* tile : tilesInUse_) source_->Release(tile);
  }
  tilesInUse_.clear();
  // Each entry ends exactly one RegisterUser made in RequestTile, on the library it was made on.
  for (auto& [library, material] : materialsInUse_) library->UnregisterUser(*material);
  materialsInUse_.clear();
  ++tilesGeneration_;
}

}  // namespace platform
