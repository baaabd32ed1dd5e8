// Whole builds of a small landscape per land-cover scheme, made as "Apply"
// makes them, pinned by the bytes of their textures, and the texture export of
// orvanta-gen.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/land_cover_schemes.h"
#include "app/core/landscape_build.h"
#include "app/core/parameter_copy.h"
#include "landscape/random_generator.h"
#include "shading_fixture.h"
#include "export/texture_png.h"

namespace {

using shading_test::ShadedLandscape;

// Procedural stand-ins for the texture images, each with its own size and pattern.
std::unique_ptr<platform::TBitmap24> PatternImage(int width, int height, int seed) {
  auto image = std::make_unique<platform::TBitmap24>(width, height);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      image->SetPixel(x, y, landscape::MakeColor24((x * 13 + seed * 40) & 0xFF, (y * 29 + seed * 70) & 0xFF,
                                                   ((x ^ y) * 7 + seed * 90) & 0xFF));
  return image;
}

void SetPatternImages() {
  app::Images.Moss = PatternImage(16, 12, 1);
  app::Images.Sea = PatternImage(20, 16, 2);
  app::Images.Snow = PatternImage(8, 8, 3);
  app::Images.Rock = PatternImage(24, 10, 4);
  app::Images.DarkSand = PatternImage(12, 18, 5);
  app::Images.EarthGrass = PatternImage(14, 14, 6);
  app::Images.LightSand = PatternImage(4, 4, 7);
}

// The texture bytes in PNG order: rows gy, columns gx, red, green, blue.
std::vector<std::uint8_t> TextureBytes(const landscape::tGLFractalHDS& land, const platform::TGLTerrainRenderer& renderer,
                                       const platform::TGLMaterialLibrary& library) {
  const int tile = renderer.TileSize(), n = land.MapSize / tile, side = tile * land.TextureScale;
  std::vector<std::uint8_t> bytes;
  for (int gy = 0; gy < n * side; ++gy)
    for (int gx = 0; gx < n * side; ++gx) {
      const platform::TGLLibMaterial& m = library.Material((gy / side) * n + gx / side);
      const std::uint8_t* p = m.Material.Texture.Image.ScanLine(gy % side) + 3 * (gx % side);
      bytes.insert(bytes.end(), {p[2], p[1], p[0]});
    }
  return bytes;
}
std::vector<std::uint8_t> TextureBytes(ShadedLandscape& s) { return TextureBytes(s.land, s.renderer, s.library); }
std::vector<std::uint8_t> TextureBytes(app::StandaloneLandscape& s) {
  return TextureBytes(s.Landscape, s.Renderer, s.Library);
}

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The panel's defaults at depth 5 and texture scale 2 (two tiles of 32 texels
// per side), with the shaping steps switched off so that only the heights and
// the shading steps decide the textures.
app::PanelSettings SmallBuild(app::LandCoverQuality quality, bool cyclic) {
  app::PanelSettings s;
  s.Depth = 5;
  s.TextureScale = 1;
  s.Cyclic = cyclic;
  s.Sea = false;
  s.SeaErosion = false;
  s.RainErosion = false;
  s.LifeErosion = false;
  s.Quality = static_cast<int>(quality);
  return s;
}

struct PinnedBuild {
  app::LandCoverQuality quality;
  std::uint64_t hash;
};

TEST(ShadingPipeline, PinsTheTextureBytesOfEachScheme) {
  const PinnedBuild builds[] = {
      {app::LandCoverQuality::Basic, 0x63b40a23c3b16f31},
      {app::LandCoverQuality::Flashy, 0x433be14e42a9c5f2},
      {app::LandCoverQuality::Slopes, 0x4c1776bfd17bd0c0},
      {app::LandCoverQuality::Realistic, 0x4366f90a8518197e},
  };
  for (const PinnedBuild& b : builds) {
    app::StandaloneLandscape s;
    SetPatternImages();
    // The classifying schemes record each texel's class as they paint; the
    // textures stay the same.
    s.Build(SmallBuild(b.quality, false), {.Images = app::ImageLoading::AlreadyLoaded}, {.LandCoverClasses = true});
    EXPECT_FALSE(app::Images.Sea) << "the build releases the pictures it was given";
    ASSERT_EQ(s.Library.Count(), 4);
    const std::vector<std::uint8_t> bytes = TextureBytes(s);
    ASSERT_EQ(bytes.size(), 64u * 64u * 3u);
    EXPECT_EQ(Fnv1a(bytes), b.hash) << "quality " << static_cast<int>(b.quality) << " hash 0x" << std::hex
                                    << Fnv1a(bytes);
    EXPECT_TRUE(s.Landscape.NormalMap.Empty());
    EXPECT_TRUE(s.Landscape.LightMap.Empty());
    // Classes for every texel where the scheme classifies, none kept otherwise.
    EXPECT_EQ(!s.Classes.Empty() && s.Classes.Complete(), app::SchemeClassifiesTexels(s.Landscape));
    EXPECT_EQ(s.Classes.Empty(), !app::SchemeClassifiesTexels(s.Landscape));
  }
}

// The shading steps run by hand on a cyclic landscape: its heights wrap, its
// shadows cross the seam.
TEST(ShadingPipeline, PinsTheTexturesOfACyclicLandscape) {
  ShadedLandscape s(8, true);
  app::CopyParameters(SmallBuild(app::LandCoverQuality::Flashy, true), s.land, nullptr);
  s.land.SetLightDirection(shading_test::PanelLight(0.8));
  s.land.ResetHeights();
  s.land.ComputeHeights();
  s.land.ComputeNormals();
  s.land.ComputeLightMap();
  s.land.CreateTextures();
  EXPECT_EQ(Fnv1a(TextureBytes(s)), 0x5592d5fadb159544u) << std::hex << Fnv1a(TextureBytes(s));
}

std::vector<std::uint8_t> ReadPngRgb(const std::string& path, png_uint_32& width, png_uint_32& height) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> pixels;
  png_init_io(png, f);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  const bool rgb8 = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
  if (rgb8) {
    pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.data() + static_cast<std::size_t>(y) * width * 3, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return pixels;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("orvanta_shading_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

TEST(TextureExport, WritesEveryTileTexelAtItsGlobalPosition) {
  // Twelve tiles per side, whose names separate column and row.
  ShadedLandscape s(96, false, 8);
  s.land.SetLandCoverCallback({[](void*, landscape::tGLBaseRandomHDS*, int x, int y, double, platform::TVector4f) {
                                 return platform::TColorVector{static_cast<float>((x & 0xFF) / 255.0L),
                                                               static_cast<float>((y & 0xFF) / 255.0L),
                                                               static_cast<float>(((x * y) & 0xFF) / 255.0L), 1};
                               },
                               nullptr});
  s.land.AmbientLight = 0;
  s.land.ComputeNormals();
  s.land.ResetLightMap();
  s.land.CreateTextures();
  const std::string path = TempPath("export.png");
  exporting::WriteTexturePng(path, s.land, s.library);
  png_uint_32 width = 0, height = 0;
  const std::vector<std::uint8_t> pixels = ReadPngRgb(path, width, height);
  std::remove(path.c_str());
  ASSERT_EQ(width, 96u);
  ASSERT_EQ(height, 96u);
  ASSERT_EQ(pixels.size(), 96u * 96u * 3u);
  EXPECT_EQ(pixels, TextureBytes(s));
  // Away from the averaged edges the pixels are the painted ones.
  const std::size_t at = (static_cast<std::size_t>(50) * 96 + 90) * 3;  // gx 90, gy 50
  EXPECT_EQ(pixels[at + 0], 90);
  EXPECT_EQ(pixels[at + 1], 50);
  EXPECT_EQ(pixels[at + 2], (90 * 50) & 0xFF);
}

TEST(TextureExport, RefusesALibraryWithoutTheLandscapesTextures) {
  ShadedLandscape s(16, false, 8);
  EXPECT_THROW(exporting::WriteTexturePng(TempPath("none.png"), s.land, s.library), std::runtime_error);
}

int RunGen(const std::string& arguments) {
  return std::system((std::string(ORVANTA_GEN_PATH) + " " + arguments + " > /dev/null 2>&1").c_str());
}

TEST(OrvantaGen, WritesTheTextureOfEachQualityThatNeedsNoImages) {
  for (const char* quality : {"basic", "flashy", "slopes"}) {
    const std::string path = TempPath(std::string(quality) + ".png");
    ASSERT_EQ(RunGen(std::string("--depth 5 --texture-scale 1 --quality ") + quality + " --texture " + path), 0);
    png_uint_32 width = 0, height = 0;
    EXPECT_EQ(ReadPngRgb(path, width, height).size(), 64u * 64u * 3u) << quality;
    std::remove(path.c_str());
  }
}

TEST(OrvantaGen, WritesTheRealisticTextureFromTheImagesInAssets) {
  if (!std::filesystem::exists(std::filesystem::path(ORVANTA_ASSETS_DIR) / app::kSeaFile))
    GTEST_SKIP() << "no texture images in " << ORVANTA_ASSETS_DIR;
  const std::string path = TempPath("realistic.png");
  ASSERT_EQ(RunGen(std::string("--depth 5 --texture-scale 1 --quality realistic --images ") + ORVANTA_ASSETS_DIR +
                   " --texture " + path),
            0);
  png_uint_32 width = 0, height = 0;
  EXPECT_EQ(ReadPngRgb(path, width, height).size(), 64u * 64u * 3u);
  std::remove(path.c_str());
}

// With the panel's defaults the direct light of one texel's point rounds, once
// formed at extended precision, to a value whose smoothed light gives green
// exactly 141.5 before rounding, so 142; rounding every partial product of
// the dot product to a single gave 141.49998 and 141.
TEST(OrvantaGen, TheDefaultTextureIsLitByTheOnceRoundedDotProduct) {
  if (!std::filesystem::exists(std::filesystem::path(ORVANTA_ASSETS_DIR) / app::kSeaFile))
    GTEST_SKIP() << "no texture images in " << ORVANTA_ASSETS_DIR;
  const std::string path = TempPath("default.png");
  ASSERT_EQ(RunGen(std::string("--images ") + ORVANTA_ASSETS_DIR + " --texture " + path), 0);
  png_uint_32 width = 0, height = 0;
  const std::vector<std::uint8_t> pixels = ReadPngRgb(path, width, height);
  std::remove(path.c_str());
  ASSERT_EQ(width, 512u);
  ASSERT_EQ(pixels.size(), 512u * 512u * 3u);
  EXPECT_EQ(pixels[(395u * 512u + 507u) * 3u + 1u], 142);
}

}  // namespace
