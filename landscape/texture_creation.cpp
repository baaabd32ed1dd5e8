// One lit land-cover texture per tile, handed to the material library.
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/texel_colour.h"
#include "landscape/tile_material_name.h"
#include "landscape/texture_painting.h"
#include "platform/bitmap24.h"
#include "platform/material_library.h"

namespace landscape {

namespace {

using platform::TBitmap24;

// round(j / n x 100): the quotient times 100 in floating point, rounded to a
// single, then to the nearest integer with halves to even.
int RowPercentage(int j, int n) {
  const float p = static_cast<float>(static_cast<long double>(j) / n * 100.0L);
  return static_cast<int>(std::nearbyint(p));
}

}  // namespace

void tGLCustomRandomHDS::CreateTextures() {
  TGLTerrainRenderer& renderer = Renderer();
  platform::TGLMaterialLibrary* library = renderer.MaterialLibrary;
  if (!library) throw std::runtime_error("The terrain renderer has no material library");
  if (TextureScale < 1) throw std::invalid_argument("TextureScale must be at least 1");
  const int n = TilesPerSide();
  const int side = renderer.TileSize() * TextureScale;
  // Owned here and released on every path, also when a step below fails.
  std::vector<std::unique_ptr<TBitmap24>> tiles(static_cast<std::size_t>(n) * n);
  auto tile = [&](int i, int j) -> TBitmap24& { return *tiles[static_cast<std::size_t>(i) * n + j]; };

  TaskName = "Texture creation";
  TaskProgress = 0;
  PaintTileTextures(*this, n, side, tiles, [&](int j) {
    TaskProgress = RowPercentage(j, n);
    YieldToUserInterface();
  });

  // Average the pixels on both sides of each inner edge, except along the last
  // tile row and column.
  for (int j = 0; j <= n - 2; ++j) {
    for (int i = 0; i <= n - 2; ++i) {
      for (int k = 0; k < side; ++k) {
        TBitmap24& here = tile(i, j);
        TBitmap24& right = tile(i + 1, j);
        const TColor24 across = AverageColor(here.Pixel(side - 1, k), right.Pixel(0, k));
        here.SetPixel(side - 1, k, across);
        right.SetPixel(0, k, across);
        TBitmap24& below = tile(i, j + 1);
        const TColor24 down = AverageColor(here.Pixel(k, side - 1), below.Pixel(k, 0));
        here.SetPixel(k, side - 1, down);
        below.SetPixel(k, 0, down);
      }
    }
  }

  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // The tile's bitmap is not needed after this: the material takes its pixels.
      platform::TGLLibMaterial& material =
          library->AddTextureMaterial(TileMaterialName(Name, i, j, n), std::move(tile(i, j)));
      material.Material.Texture.TextureWrap = platform::TGLTextureWrap::twNone;
      material.Material.FrontProperties.Emission = {1, 1, 1, 1};
    }
  }
}

}  // namespace landscape
