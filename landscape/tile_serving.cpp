// How the landscape serves height tiles to the terrain renderer: the renderer
// link, bounded or endless ground, tile preparation and the release of the
// per-tile textures when the landscape goes.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "landscape/edge_rule.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/tile_material_name.h"
#include "platform/material_library.h"

namespace landscape {
namespace {

// A height rounded to the nearest integer (halves to even) and saturated to the
// 16-bit range, so steep, high landscapes stay drawable; not-a-number gives 0.
// Inside the range, adding and taking away 1.5 x 2^23 rounds exactly as
// nearbyint does in the default rounding mode (checked for every single), but
// without a library call per cell.
static_assert(FLT_EVAL_METHOD == 0, "the rounding below needs single-precision arithmetic");
std::int16_t TileHeight(float h) {
  constexpr float kRoundingBias = 12582912.0f;
  if (h >= 32767.0f) return 32767;
  if (!(h > -32768.0f)) return std::isnan(h) ? 0 : -32768;
  return static_cast<std::int16_t>((h + kRoundingBias) - kRoundingBias);
}

// The renderer's bounds handler for a bounded ground: GetTerrainBounds of one
// landscape. A named type, so that the landscape can recognise its own handler.
struct TerrainBoundsHandler {
  const tGLCustomRandomHDS* landscape;
  void operator()(float& l, float& t, float& r, float& b) const { landscape->GetTerrainBounds(l, t, r, b); }
};

}  // namespace

void tGLCustomRandomHDS::SetTerrainRenderer(TGLTerrainRenderer* renderer) {
  if (!renderer) throw std::invalid_argument("SetTerrainRenderer needs a terrain renderer");
  terrainRenderer_ = renderer;
  renderer->OnGetTerrainBounds = TerrainBoundsHandler{this};
  renderer->SetHeightDataSource(this);
}

void tGLCustomRandomHDS::SetCyclic(bool value) {
  cyclic_ = value;
  ConstrainPoint = value ? &tGLCustomRandomHDS::WrapPoint : &tGLCustomRandomHDS::ClampPoint;
  if (terrainRenderer_) {
    if (value) {
      terrainRenderer_->OnGetTerrainBounds = nullptr;
    } else {
      terrainRenderer_->OnGetTerrainBounds = TerrainBoundsHandler{this};
    }
  }
}

void tGLCustomRandomHDS::GetTerrainBounds(float& l, float& t, float& r, float& b) const {
  l = 0;
  b = 0;
  t = static_cast<float>(MapSize);
  r = static_cast<float>(MapSize);
}

void tGLCustomRandomHDS::PrepareTile(platform::THeightData& tile) {
  using platform::THeightDataState;
  using platform::THeightDataType;
  tile.DataState = THeightDataState::hdsPreparing;
  const THeightDataType requested = tile.DataType();
  tile.Allocate(THeightDataType::hdtSmallInt);
  const int size = tile.Size();
  // The tile's origin brought into 0 ... MapSize - 1.
  const EdgeRule wrap(MapSize, true);
  const int x0 = MapSize > 0 ? wrap(tile.XLeft()) : 0;
  const int y0 = MapSize > 0 ? wrap(tile.YTop()) : 0;
  if (LandCover) {
    const int tileSize = Renderer().TileSize();
    tile.MaterialName = TileMaterialName(Name, x0 / tileSize, y0 / tileSize, TilesPerSide());
    tile.TextureCoordinatesMode = platform::TTexCoordsMode::tcmLocal;
    const float scale = static_cast<float>(static_cast<long double>(MapSize) / (size - 1));
    tile.TextureCoordinatesScaleS = scale;
    tile.TextureCoordinatesScaleT = scale;
  } else {
    tile.MaterialName = MaterialName;
    tile.TextureCoordinatesMode = platform::TTexCoordsMode::tcmLocal;
    tile.TextureCoordinatesScaleS = static_cast<float>(TextureScale);
    tile.TextureCoordinatesScaleT = static_cast<float>(TextureScale);
  }
  // The tile is read from the map in one piece, column by column since a map
  // column is contiguous. Cells that would lie beyond the map (a map smaller
  // than the renderer's tile, or a tile not aligned to the tiling) keep 0
  // instead of reading outside it.
  const int last = HeightMap.Side() - 1;
  const int columns = std::clamp(last - x0 + 1, 0, size);
  const int rows = std::clamp(last - y0 + 1, 0, size);
  std::int16_t* cells = tile.SmallIntRow(0);
  for (int c = 0; c < columns; ++c) {
    const float* column = HeightMap[x0 + c] + y0;
    for (int r = 0; r < rows; ++r) cells[static_cast<std::size_t>(r) * size + c] = TileHeight(column[r]);
  }
  tile.HeightMin = MinHeight;
  tile.HeightMax = MaxHeight;
  tile.DataState = THeightDataState::hdsReady;
  if (requested != THeightDataType::hdtSmallInt) tile.ConvertToType(requested);
}

int tGLCustomRandomHDS::TilesPerSide() const { return MapSize / Renderer().TileSize(); }

void tGLCustomRandomHDS::ReleaseTileTextures() {
  try {
    if (!terrainRenderer_ || !terrainRenderer_->MaterialLibrary) return;
    platform::TGLMaterialLibrary& library = *terrainRenderer_->MaterialLibrary;
    const int n = TilesPerSide();
    if (n <= 0) return;
    if (static_cast<long long>(n) * n <= library.Count()) {
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          if (platform::TGLLibMaterial* m = library.LibMaterialByName(TileMaterialName(Name, i, j, n)))
            library.ReleaseTextureHandle(*m);
      return;
    }
    // More tile names than materials (a huge map): look at each material instead
    // of each name. A material is released when it is the one found under a name
    // that some tile (i, j) with 0 <= i, j < n asks for, which is exactly what
    // the loop over the names above does.
    for (int k = 0; k < library.Count(); ++k) {
      platform::TGLLibMaterial& m = library.Material(k);
      if (library.LibMaterialByName(m.Name) == &m && TileOfMaterialName(m.Name, Name, n))
        library.ReleaseTextureHandle(m);
    }
  } catch (...) {
    // Destruction carries on whatever the release met.
  }
}

void tGLCustomRandomHDS::DropBoundsHandler() {
  if (!terrainRenderer_) return;
  const auto* handler = terrainRenderer_->OnGetTerrainBounds.target<TerrainBoundsHandler>();
  if (handler && handler->landscape == this) terrainRenderer_->OnGetTerrainBounds = nullptr;
}

}  // namespace landscape
