#pragma once
// A built landscape's tile textures as one picture: where each tile's bitmap
// is in the material library, and the texture's rows read across the tiles.
// The texture PNG and the map picture both read the texture this way.
#include <cstdint>
#include <vector>

#include "landscape/rzGLRandomHDS.h"
#include "platform/bitmap24.h"
#include "platform/material_library.h"

namespace exporting {

class TileTextures {
 public:
  // Finds the landscape's tile textures: the last TilesPerSide()^2 materials of
  // library, added row by row, each named after its tile (a name the library
  // made unique with a number counts) and TextureSide() / TilesPerSide()
  // texels a side. Throws std::runtime_error when the landscape has no tile
  // textures or the library does not end with them. The bitmaps must outlive
  // this object and stay unchanged while it reads them.
  TileTextures(const landscape::tGLCustomRandomHDS& landscape, const platform::TGLMaterialLibrary& library);

  // Texels along each side of the whole texture.
  int Side() const { return tilesPerSide_ * tileSide_; }

  // Texel row gy (0 .. Side() - 1, row 0 at the top) as blue, green, red bytes
  // (the bitmaps' order) into bgr, 3 x Side() bytes. Safe to call from two
  // threads at once.
  void RowBgr(int gy, std::uint8_t* bgr) const;
  // The same row as red, green, blue bytes.
  void RowRgb(int gy, std::uint8_t* rgb) const;

 private:
  int tilesPerSide_ = 0;
  int tileSide_ = 0;
  std::vector<const platform::TBitmap24*> tiles_;  // tile (i, j) at i * tilesPerSide_ + j
};

}  // namespace exporting
