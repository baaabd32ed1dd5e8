// orvanta-make-textures: paints the seven texture images of the "Realistic"
// land cover and writes them as JPEG files into a folder (assets/ holds the
// committed ones). With --preview, also writes each image as decoded from its
// JPEG and tiled 2 x 2 as a PNG, to look at it and at its seams.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include <png.h>

#include "landscape/jpeg_loader.h"
#include "tools/jpeg_writer.h"
#include "tools/texture_recipes.h"

namespace {

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked once after writing. A file that failed to open also leaves the
  // stream failed, so it is reported the same way.
  if (!out) throw std::runtime_error("Cannot write file " + path);
}

void WriteTiledPreview(const std::string& path, const platform::TBitmap24& image) {
  // Taking x % width and y % height repeats the image 2 x 2, which puts its edges against each
  // other in the middle so the seams can be seen.
  platform::TBitmap24 tiled(2 * image.Width(), 2 * image.Height());
  for (int y = 0; y < tiled.Height(); ++y)
    for (int x = 0; x < tiled.Width(); ++x) tiled.SetPixel(x, y, image.Pixel(x % image.Width(), y % image.Height()));
  png_image png;
  // libpng's simplified API expects the png_image zeroed apart from version.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(tiled.Width());
  png.height = static_cast<png_uint_32>(tiled.Height());
  // BGR matches TBitmap24's byte order, and RowBytes gives libpng the bitmap's row stride.
  png.format = PNG_FORMAT_BGR;
  if (!png_image_write_to_file(&png, path.c_str(), 0, tiled.ScanLine(0), static_cast<png_int_32>(tiled.RowBytes()),
                               nullptr)) {
    throw std::runtime_error("Cannot write file " + path + ": " + png.message);
  }
}

// The average red, green, blue of the image in 0..1, as text.
std::string MeanColour(const platform::TBitmap24& image) {
  double sum[3] = {0, 0, 0};
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      for (int c = 0; c < 3; ++c) sum[c] += image.ScanLine(y)[3 * x + 2 - c];
  // Divides each sum by 255 per pixel, so an all-white image prints (1.00, 1.00, 1.00).
  const double n = 255.0 * image.Width() * image.Height();
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", sum[0] / n, sum[1] / n, sum[2] / n);
  return text;
}

// Cuts the name at its last dot. A name without a dot gets npos from rfind, so substr keeps the
// whole name.
std::string BaseName(const std::string& fileName) { return fileName.substr(0, fileName.rfind('.')); }

}  // namespace

int main(int argc, char** argv) {
  std::string outFolder;
  std::string previewFolder;
  // Accepts one folder plus an optional --preview FOLDER. A second folder, an unknown dashed
  // argument or a --preview without a value clears outFolder, which leads to the usage line.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--preview" && i + 1 < argc) {
      previewFolder = argv[++i];
    } else if (outFolder.empty() && arg.rfind("--", 0) != 0) {
      outFolder = arg;
    } else {
      outFolder.clear();
      break;
    }
  }
  if (outFolder.empty()) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [--preview PNG_FOLDER]\n", argv[0]);
    return 2;
  }
  try {
    for (const tools::TextureImage& texture : tools::TextureImages()) {
      const platform::TBitmap24 image = texture.make(texture.size);
      // Only the quality comes from the recipe; full chroma and progression keep their defaults.
      const std::vector<std::uint8_t> jpeg = tools::EncodeJpeg(image, {.quality = texture.quality});
      const std::string path = outFolder + "/" + texture.fileName;
      WriteFile(path, jpeg);
      std::printf("%s: %d x %d, %zu bytes, mean colour %s\n", path.c_str(), image.Width(), image.Height(),
                  jpeg.size(), MeanColour(image).c_str());
      if (!previewFolder.empty()) {
        // The preview decodes the JPEG just written, so it shows the compression's artefacts and
        // not the painted bitmap.
        WriteTiledPreview(previewFolder + "/" + BaseName(texture.fileName) + ".png", *landscape::LoadJpegBitmap(path));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
