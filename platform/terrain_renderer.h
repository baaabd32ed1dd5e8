#pragma once
// The terrain renderer's state as the landscape and the window see it. The
// OpenGL drawing lives in platform/gl and reads this state.
#include <functional>
#include <utility>
#include <vector>

#include "platform/height_data.h"
#include "platform/vector_geometry.h"

namespace platform {

class THeightDataSource;
class TGLMaterialLibrary;
class TGLLibMaterial;

// Handler that reports the ground's bounds in grid steps: left, top, right, bottom.
using TGetTerrainBoundsEvent = std::function<void(float& l, float& t, float& r, float& b)>;

class TGLTerrainRenderer {
 public:
  TGLTerrainRenderer() = default;
  ~TGLTerrainRenderer();
  TGLTerrainRenderer(const TGLTerrainRenderer&) = delete;
  TGLTerrainRenderer& operator=(const TGLTerrainRenderer&) = delete;

  // Tile side in grid steps, kept a power of two and at least 8: values below 8
  // become 8, others the next power of two at or above them.
  int TileSize() const { return tileSize_; }
  void SetTileSize(int value);

  float TilesPerTexture = 1;
  float QualityDistance = 100;
  int CLODPrecision = 20;
  TGLCoordinates Scale;  // the renderer's own scale (x, y, z)
  TColorVector MaterialEmission{1, 1, 1, 1};  // the renderer's own material for unnamed tiles
  TGetTerrainBoundsEvent OnGetTerrainBounds;  // empty: the ground repeats without end
  TGLMaterialLibrary* MaterialLibrary = nullptr;

  // The source the renderer asks for tiles. Changing it (to another source or to
  // none) releases every tile the renderer holds.
  THeightDataSource* HeightDataSource() const { return source_; }
  void SetHeightDataSource(THeightDataSource* source);

  // Asks the source for the 16-bit tile of TileSize + 1 points whose origin is
  // (left, top), keeping it in use until ReleaseAllTiles. Null without a source.
  // The library material the tile names (if any) counts this renderer as one
  // more user while the tile is held.
  THeightData* RequestTile(int left, int top);
  // Releases every tile obtained through RequestTile and ends their material uses.
  void ReleaseAllTiles();
  const std::vector<THeightData*>& TilesInUse() const { return tilesInUse_; }
  // Counts the calls of ReleaseAllTiles (also those made by a change of source):
  // whatever was derived from earlier tiles is stale once it changes.
  unsigned TilesGeneration() const { return tilesGeneration_; }

 private:
  int tileSize_ = 16;
  THeightDataSource* source_ = nullptr;
  std::vector<THeightData*> tilesInUse_;
  // One entry per registered use: the library and its material.
  std::vector<std::pair<TGLMaterialLibrary*, TGLLibMaterial*>> materialsInUse_;
  unsigned tilesGeneration_ = 0;
};

}  // namespace platform
