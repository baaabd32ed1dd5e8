#include "export/texture_png.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/png_file.h"
#include "landscape/tile_material_name.h"

namespace exporting {
namespace {

// The tile textures of the landscape, [i][j] at i * n + j. They are the last
// n x n materials of the library, added row by row (j outer, i inner); a name
// already in the library may have been made unique with a number, so only the
// start of each name is checked.
std::vector<const platform::TBitmap24*> FindTileTextures(const landscape::tGLCustomRandomHDS& l,
                                                         platform::TGLMaterialLibrary& library, int n, int side) {
  const int count = n * n;
  if (library.Count() < count)
    throw std::runtime_error("the material library holds fewer tile textures than the landscape has tiles");
  std::vector<const platform::TBitmap24*> tiles(static_cast<std::size_t>(count));
  const int first = library.Count() - count;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      platform::TGLLibMaterial& m = library.Material(first + j * n + i);
      const std::string prefix = landscape::TileMaterialName(l.Name, i, j, n);
      const platform::TBitmap24& image = m.Material.Texture.Image;
      if (m.Name.compare(0, prefix.size(), prefix) != 0 || image.Width() != side || image.Height() != side)
        throw std::runtime_error("the material library does not end with the landscape's tile textures");
      tiles[static_cast<std::size_t>(i) * n + j] = &image;
    }
  }
  return tiles;
}

// The texture's layout and a row filler reading the tile bitmaps, which must
// outlive the filler.
struct TextureRows {
  PngLayout layout;
  PngRowsFiller fill;
};

TextureRows RowsOfTexture(const std::string& path, const landscape::tGLCustomRandomHDS& l,
                          platform::TGLMaterialLibrary& library) {
  const int n = l.TilesPerSide();
  const int width = l.TextureSide();
  if (n < 1 || width < 1) throw std::runtime_error("the landscape has no tile textures to write to " + path);
  const int side = width / n;
  auto tiles = std::make_shared<const std::vector<const platform::TBitmap24*>>(FindTileTextures(l, library, n, side));
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  return {{width, width, 8, PngColour::Rgb}, [tiles, n, side, rowBytes](int first, int count, std::uint8_t* rows) {
            for (int gy = first; gy < first + count; ++gy) {
              const int j = gy / side, y = gy % side;
              std::uint8_t* row = rows + static_cast<std::size_t>(gy - first) * rowBytes;
              for (int i = 0; i < n; ++i) {
                const std::uint8_t* src = (*tiles)[static_cast<std::size_t>(i) * n + j]->ScanLine(y);
                std::uint8_t* dst = row + static_cast<std::size_t>(i) * side * 3;
                for (int x = 0; x < side; ++x) {
                  dst[3 * x + 0] = src[3 * x + 2];  // red
                  dst[3 * x + 1] = src[3 * x + 1];  // green
                  dst[3 * x + 2] = src[3 * x + 0];  // blue
                }
              }
            }
          }};
}

}  // namespace

void WriteTexturePng(const std::string& path, const landscape::tGLCustomRandomHDS& l,
                     platform::TGLMaterialLibrary& library) {
  const TextureRows rows = RowsOfTexture(path, l, library);
  WritePngFile(path, rows.layout, rows.fill);
}

std::vector<std::uint8_t> EncodeTexturePng(const std::string& name, const landscape::tGLCustomRandomHDS& l,
                                           platform::TGLMaterialLibrary& library) {
  const TextureRows rows = RowsOfTexture(name, l, library);
  return EncodePng(name, rows.layout, rows.fill);
}

}  // namespace exporting
