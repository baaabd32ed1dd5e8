// The map picture: pixels averaged over the tile texels they cover, laid out
// as the texture, one period of a cyclic landscape, and the grey hill shading
// of a landscape without land cover.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "app/core/map_picture.h"
#include "landscape/tile_material_name.h"
#include "shading_fixture.h"

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

Rgb PixelOf(const app::MapPicture& p, int u, int v) {
  const std::uint8_t* at = p.Rgb.data() + (static_cast<std::size_t>(v) * p.Width + u) * 3;
  return {at[0], at[1], at[2]};
}

// A landscape of 32 cells a side in 4 x 4 tiles of 16 texels (texture scale
// 2): 64 texels a side, whose tile textures hold texel (gx, gy) = colour(gx,
// gy), put into the library as texture creation adds them.
struct TexturedLandscape : shading_test::ShadedLandscape {
  static constexpr int kTexels = 64;
  explicit TexturedLandscape(const std::function<Rgb(int gx, int gy)>& colour) : ShadedLandscape(32, false, 8) {
    land.TextureScale = 2;
    const int n = land.TilesPerSide(), side = land.TextureSide() / n;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        platform::TBitmap24 tile(side, side);
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x) {
            const Rgb c = colour(i * side + x, j * side + y);
            tile.SetPixel(x, y, landscape::MakeColor24(c.r, c.g, c.b));
          }
        library.AddTextureMaterial(landscape::TileMaterialName(land.Name, i, j, n), tile);
      }
  }
};

TEST(MapPicture, OneColourTexturesGiveThatColourAtAnySize) {
  TexturedLandscape l([](int, int) { return Rgb{30, 140, 250}; });
  for (const int side : {16, 24, 64, 100, 512}) {
    const app::MapPicture p = app::MakeMapPicture(l.land, l.library, side);
    ASSERT_EQ(p.Width, side);
    ASSERT_EQ(p.Height, side);
    ASSERT_EQ(p.Rgb.size(), static_cast<std::size_t>(side) * side * 3);
    for (int v = 0; v < side; ++v)
      for (int u = 0; u < side; ++u) ASSERT_EQ(PixelOf(p, u, v), (Rgb{30, 140, 250})) << side << ": " << u << ", " << v;
  }
}

TEST(MapPicture, AtTheTexturesSizeItIsTheTextureColumnsAlongTheFirstMapIndex) {
  TexturedLandscape l([](int gx, int gy) { return Rgb{4 * gx, 7, 4 * gy}; });
  const app::MapPicture p = app::MakeMapPicture(l.land, l.library, TexturedLandscape::kTexels);
  for (int v = 0; v < p.Height; ++v)
    for (int u = 0; u < p.Width; ++u) ASSERT_EQ(PixelOf(p, u, v), (Rgb{4 * u, 7, 4 * v})) << u << ", " << v;
}

// Columns alternating black and white in red, rows in blue; green alternates
// 1 and 2 along the columns.
Rgb Stripes(int gx, int gy) { return {gx % 2 ? 255 : 0, 1 + gx % 2, gy % 2 ? 255 : 0}; }

struct AreaCase {
  int side;
  int u;
  Rgb expected;  // along the picture's first row and column alike
};

class AreaMean : public testing::TestWithParam<AreaCase> {};

// Each pixel averages the texels under it, weighted by how much of each it
// covers, rounded to the nearest byte with halves to even.
TEST_P(AreaMean, WeighsEachTexelByTheAreaItCovers) {
  TexturedLandscape l(Stripes);
  const AreaCase c = GetParam();
  const app::MapPicture p = app::MakeMapPicture(l.land, l.library, c.side);
  EXPECT_EQ(PixelOf(p, c.u, c.u), c.expected);
  EXPECT_EQ(PixelOf(p, c.u, 3).r, c.expected.r) << "columns do not depend on the row";
}

INSTANTIATE_TEST_SUITE_P(
    Stripes, AreaMean,
    testing::Values(
        // Two texels a pixel: 127.5 and 1.5 round up to even.
        AreaCase{32, 0, {128, 2, 128}}, AreaCase{32, 5, {128, 2, 128}},
        // 8/3 texels a pixel. Pixel 0: texels 0 and 2 black (1 and 2/3), texel
        // 1 white (1): 3/8 of 255 = 95.625. Pixel 1: 1/3 of texel 2, 3 and 4
        // whole, 1/3 of 5: half white, 127.5. Pixel 2: 2/3 of 5, 6, 7: 5/8 white.
        AreaCase{24, 0, {96, 1, 96}}, AreaCase{24, 1, {128, 2, 128}}, AreaCase{24, 2, {159, 2, 159}},
        // Larger than the texture: each pixel inside one texel.
        AreaCase{128, 0, {0, 1, 0}}, AreaCase{128, 3, {255, 2, 255}}));

// A landscape of 128 cells a side whose heights are height(x, y), renderer
// scale (1, 1, 1), land cover off.
struct HeightLandscape : shading_test::ShadedLandscape {
  HeightLandscape(bool cyclic, const std::function<float(int, int)>& height) : ShadedLandscape(128, cyclic, 8) {
    land.LandCover = false;
    SetHeights(height);
  }
};

struct ShadeCase {
  const char* ground;
  float dx, dy;  // height units per cell
  int grey;
};

class HillShade : public testing::TestWithParam<ShadeCase> {};

// Grey = 255 x the cosine between the ground's normal and a light from the
// top-left at 45 degrees; a rise of 128 height units is one scene unit.
TEST_P(HillShade, LightsSlopesFromTheTopLeft) {
  const ShadeCase c = GetParam();
  HeightLandscape l(false, [&](int x, int y) { return c.dx * x + c.dy * y; });
  const app::MapPicture p = app::MakeMapPicture(l.land, l.library, 64);
  for (int v = 0; v < p.Height; ++v)
    for (int u = 0; u < p.Width; ++u)
      ASSERT_EQ(PixelOf(p, u, v), (Rgb{c.grey, c.grey, c.grey})) << c.ground << " at " << u << ", " << v;
}

INSTANTIATE_TEST_SUITE_P(
    Planes, HillShade,
    testing::Values(ShadeCase{"flat: cos 45 degrees", 0, 0, 180},
                    ShadeCase{"rising to the right, facing the light", 128, 0, 218},
                    ShadeCase{"rising downwards, facing the light", 0, 128, 218},
                    ShadeCase{"falling to the right, facing away", -128, 0, 37},
                    ShadeCase{"rising towards the bottom right", 128, 128, 251},
                    ShadeCase{"turned from the light past the horizon", -128, -128, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Heights that repeat every 128 cells along both axes.
float Periodic(int x, int y) {
  const double t = 2 * std::numbers::pi / 128;
  return static_cast<float>(300 * std::sin(t * x) + 200 * std::cos(t * y) + 150 * std::sin(t * (x + 2 * y)));
}

// The picture covers one period: the landscape moved by a part of its period
// gives the picture moved by the same part, with the slopes wrapping across
// the picture's edges.
TEST(MapPicture, CyclicLandscapeShowsOnePeriod) {
  HeightLandscape l(true, Periodic);
  HeightLandscape moved(true, [](int x, int y) { return Periodic(x + 32, y + 16); });
  const int side = 64;
  const app::MapPicture p = app::MakeMapPicture(l.land, l.library, side);
  const app::MapPicture q = app::MakeMapPicture(moved.land, moved.library, side);
  bool varies = false;
  for (int v = 0; v < side; ++v)
    for (int u = 0; u < side; ++u) {
      ASSERT_EQ(PixelOf(q, u, v), PixelOf(p, (u + 16) % side, (v + 8) % side)) << u << ", " << v;
      varies |= PixelOf(p, u, v) != PixelOf(p, 0, 0);
    }
  EXPECT_TRUE(varies);
}

TEST(MapPicture, RefusesWhatItCannotDraw) {
  TexturedLandscape l([](int, int) { return Rgb{}; });
  EXPECT_THROW(app::MakeMapPicture(l.land, l.library, app::kMinMapPictureSide - 1), std::invalid_argument);
  EXPECT_THROW(app::MakeMapPicture(l.land, l.library, app::kMaxMapPictureSide + 1), std::invalid_argument);
  platform::TGLMaterialLibrary empty;
  EXPECT_THROW(app::MakeMapPicture(l.land, empty, 64), std::runtime_error) << "land cover on, no tile textures";
  shading_test::ShadedLandscape none(0);
  none.land.LandCover = false;
  EXPECT_THROW(app::MakeMapPicture(none.land, none.library, 64), std::runtime_error) << "no heights";
}

}  // namespace
