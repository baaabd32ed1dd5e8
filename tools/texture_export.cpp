#include "tools/texture_export.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "landscape/tile_material_name.h"

namespace tools {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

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

// Writes the PNG header and every row; false when libpng reports an error. The
// function holds no object with a destructor, since libpng's errors longjmp here.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, const std::vector<const platform::TBitmap24*>& tiles,
                int n, int side, png_byte* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const std::size_t width = static_cast<std::size_t>(n) * side;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(width), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::size_t gy = 0; gy < width; ++gy) {
    const int j = static_cast<int>(gy / side), y = static_cast<int>(gy % side);
    for (int i = 0; i < n; ++i) {
      const std::uint8_t* src = tiles[static_cast<std::size_t>(i) * n + j]->ScanLine(y);
      png_byte* dst = row + static_cast<std::size_t>(i) * side * 3;
      for (int x = 0; x < side; ++x) {
        dst[3 * x + 0] = src[3 * x + 2];  // red
        dst[3 * x + 1] = src[3 * x + 1];  // green
        dst[3 * x + 2] = src[3 * x + 0];  // blue
      }
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void WriteTexturePng(const std::string& path, const landscape::tGLCustomRandomHDS& l,
                     platform::TGLMaterialLibrary& library) {
  const int n = l.TilesPerSide();
  const int side = l.TerrainRenderer()->TileSize() * l.TextureScale;
  if (n < 1 || side < 1) throw std::runtime_error("the landscape has no tile textures to write to " + path);
  const std::vector<const platform::TBitmap24*> tiles = FindTileTextures(l, library, n, side);
  const std::size_t width = static_cast<std::size_t>(n) * side;

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot write " + path + ": out of memory");
  }
  std::vector<png_byte> row(width * 3);
  const bool written = WriteImage(png, info, file.get(), tiles, n, side, row.data());
  png_destroy_write_struct(&png, &info);
  if (!written || std::fflush(file.get()) != 0 || std::ferror(file.get()))
    throw std::runtime_error("cannot write " + path);
}

}  // namespace tools
