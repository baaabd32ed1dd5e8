/*
 * Builds the PNG layout and a row filler over the landscape's tile textures once, then hands both
 * to either a file writer or an in-memory encoder, so the two outputs come from the same rows. The
 * filler reads each requested row gy of the combined texture as RGB.
 */
#include "export/texture_png.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/png_file.h"
#include "export/tile_textures.h"

namespace exporting {
namespace {

// The texture's layout and a row filler reading the tile bitmaps, which must
// outlive the filler.
struct TextureRows {
  PngLayout layout;
  PngRowsFiller fill;
};

TextureRows RowsOfTexture(const std::string& path, const landscape::tGLCustomRandomHDS& l,
                          platform::TGLMaterialLibrary& library) {
  // Checked here so that the message names the path or name.
  if (l.TilesPerSide() < 1 || l.TextureSide() < 1)
    throw std::runtime_error("the landscape has no tile textures to write to " + path);
  // The filler holds this shared pointer, which keeps the tile lookup alive for as long as any
  // copy of the filler does, whichever writer holds it.
  auto tiles = std::make_shared<const TileTextures>(l, library);
  const int width = tiles->Side();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  // The image is square, width pixels a side; row gy of a batch goes at byte (gy - first) x 3 x
  // width, e.g. at width 1024 the batch's second row starts at byte 3072.
  return {{width, width, 8, PngColour::Rgb}, [tiles, rowBytes](int first, int count, std::uint8_t* rows) {
            for (int gy = first; gy < first + count; ++gy)
              tiles->RowRgb(gy, rows + static_cast<std::size_t>(gy - first) * rowBytes);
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
