// One lit land-cover texture per tile, handed to the material library.
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "landscape/texel_colour.h"
#include "platform/bitmap24.h"
#include "platform/material_library.h"

namespace landscape {

TColorVector LightTexel(TColorVector cover, TVector4f lightColor, float light, float ambient) {
  TColorVector l{lightColor.x * light, lightColor.y * light, lightColor.z * light, lightColor.w * light};
  l = {l.red * cover.red, l.green * cover.green, l.blue * cover.blue, l.alpha * cover.alpha};
  l = {l.red + cover.red * ambient, l.green + cover.green * ambient, l.blue + cover.blue * ambient,
       l.alpha + cover.alpha * ambient};
  if (l.red > 1.0f) l.red = 1.0f;
  if (l.green > 1.0f) l.green = 1.0f;
  if (l.blue > 1.0f) l.blue = 1.0f;
  return l;
}

std::uint8_t PackChannel(float value) {
  const float rounded = std::nearbyint(value * 255.0f);
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) return 0;
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(rounded)));
}

namespace {

using platform::TBitmap24;

std::string TileMaterialName(const std::string& prefix, int i, int j) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%d%d", i, j);
  return prefix + digits;
}

// round(j / n x 100): the quotient times 100 in floating point, rounded to a
// single, then to the nearest integer with halves to even.
int RowPercentage(int j, int n) {
  const float p = static_cast<float>(static_cast<long double>(j) / n * 100.0L);
  return static_cast<int>(std::nearbyint(p));
}

// Paints the texels of one landscape in the fixed order of the land-cover draws.
class TexturePainter {
 public:
  TexturePainter(tGLCustomRandomHDS& landscape, int textureSide)
      : landscape_(landscape), scale_(landscape.TextureScale), side_(textureSide) {}

  // The three bytes of pixel (x, y) of tile (i, j).
  void ComputeTexelColor(int i, int j, int x, int y, std::uint8_t* pixel) {
    const int gx = i * side_ + x, gy = j * side_ + y;
    const float mx = static_cast<float>(static_cast<long double>(gx) / scale_);
    const float my = static_cast<float>(static_cast<long double>(gy) / scale_);
    const double h = landscape_.InterpolatedHeight(mx, my);
    YieldToUserInterface();
    const TColorVector cover =
        landscape_.LandCoverCallback(&landscape_, gx, gy, h, landscape_.NormalMap[gx / scale_][gy / scale_]);
    // The lighting below is local to the texel, so the four yields between its
    // stages can run first.
    for (int k = 0; k < 4; ++k) YieldToUserInterface();
    PackTexel(LightTexel(cover, landscape_.LightColor, landscape_.LightMap[gx][gy], landscape_.AmbientLight), pixel);
  }

 private:
  tGLCustomRandomHDS& landscape_;
  int scale_;
  int side_;
};

}  // namespace

void tGLCustomRandomHDS::CreateTextures() {
  if (!terrainRenderer_) throw std::runtime_error("No TerrainRenderer defined");
  platform::TGLMaterialLibrary* library = terrainRenderer_->MaterialLibrary;
  if (!library) throw std::runtime_error("The terrain renderer has no material library");
  if (TextureScale < 1) throw std::invalid_argument("TextureScale must be at least 1");
  const int tileSize = terrainRenderer_->TileSize();
  const int n = MapSize / tileSize;
  const int side = tileSize * TextureScale;
  // Owned here and released on every path, also when a step below fails.
  std::vector<std::unique_ptr<TBitmap24>> tiles(static_cast<std::size_t>(n) * n);
  auto tile = [&](int i, int j) -> TBitmap24& { return *tiles[static_cast<std::size_t>(i) * n + j]; };

  TaskName = "Texture creation";
  TaskProgress = 0;
  TexturePainter painter(*this, side);
  for (int j = 0; j < n; ++j) {
    TaskProgress = RowPercentage(j, n);
    YieldToUserInterface();
    for (int i = 0; i < n; ++i) {
      tiles[static_cast<std::size_t>(i) * n + j] = std::make_unique<TBitmap24>(side, side);
      TBitmap24& bitmap = tile(i, j);
      for (int y = 0; y < side; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < side; ++x) painter.ComputeTexelColor(i, j, x, y, row + 3 * x);
      }
    }
  }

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
      platform::TGLLibMaterial& material = library->AddTextureMaterial(TileMaterialName(Name, i, j), tile(i, j));
      material.Material.Texture.TextureWrap = platform::TGLTextureWrap::twNone;
      material.Material.FrontProperties.Emission = {1, 1, 1, 1};
    }
  }
}

}  // namespace landscape
