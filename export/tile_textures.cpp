/*
 * Finds a landscape's tile bitmaps at the end of a material library and reads rows of the combined
 * texture across them. The constructor checks each tile's name and size and records one bitmap
 * pointer per tile. After that, row reads only index those pointers and copy scan lines, turning
 * them into RGB when asked.
 */
#include "export/tile_textures.h"

#include <cstring>
#include <stdexcept>
#include <utility>
#include <string>

#include "landscape/tile_material_name.h"

namespace exporting {

TileTextures::TileTextures(const landscape::tGLCustomRandomHDS& l, const platform::TGLMaterialLibrary& library) {
  const int n = l.TilesPerSide();
  const int width = l.TextureSide();
  if (n < 1 || width < 1) throw std::runtime_error("the landscape has no tile textures");
  // The tile side is the integer quotient; e.g. width 1024 with 4 tiles a side gives 256, and each
  // bitmap must be exactly that size.
  const int side = width / n;
  const int count = n * n;
  if (library.Count() < count)
    throw std::runtime_error("the material library holds fewer tile textures than the landscape has tiles");
  tiles_.resize(static_cast<std::size_t>(count));
  // A name already in the library may have been made unique with a number, so
  // only the start of each name is checked.
  const int first = library.Count() - count;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const platform::TGLLibMaterial& m = library.Material(first + j * n + i);
      const std::string prefix = landscape::TileMaterialName(l.Name, i, j, n);
      const platform::TBitmap24& image = m.Material.Texture.Image;
      if (m.Name.compare(0, prefix.size(), prefix) != 0 || image.Width() != side || image.Height() != side)
        throw std::runtime_error("the material library does not end with the landscape's tile textures");
      tiles_[static_cast<std::size_t>(i) * n + j] = &image;
    }
  }
  tilesPerSide_ = n;
  tileSide_ = side;
}

void TileTextures::RowBgr(int gy, std::uint8_t* bgr) const {
  const int n = tilesPerSide_, side = tileSide_;
  // Row gy lies in tile row j at line y; e.g. side 256 and gy 600 give j 2, y 88, and tiles i = 0
  // .. n - 1 fill the row left to right.
  const int j = gy / side, y = gy % side;
  const std::size_t tileRowBytes = static_cast<std::size_t>(side) * 3;
  for (int i = 0; i < n; ++i)
    std::memcpy(bgr + i * tileRowBytes, tiles_[static_cast<std::size_t>(i) * n + j]->ScanLine(y), tileRowBytes);
}

void TileTextures::RowRgb(int gy, std::uint8_t* rgb) const {
  RowBgr(gy, rgb);
  // Swaps blue and red in place after the BGR copy.
  for (int x = 0; x < Side(); ++x) std::swap(rgb[3 * x], rgb[3 * x + 2]);
}

}  // namespace exporting
