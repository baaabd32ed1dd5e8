// The far field is what the tiles show, averaged: each of its texels matches
// the mean of the tile's painted texture over the texel's square, found here by
// sampling the texture as the drawer maps it (nearest texel, repeated or
// clamped), for textures that cover their tile, repeat within it or run across
// the ground, are magnified, and for every way a tile is painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/bitmap24.h"
#include "platform/gl/far_field.h"
#include "platform/gl/terrain_field.h"
#include "platform/material_library.h"
#include "render_sources.h"

namespace render_test {
namespace {

using namespace platform;
using namespace platform::gl;

constexpr int kTileSize = 16;
constexpr int kTiles = 4;  // per side
constexpr int kPeriod = kTileSize * kTiles;

// The material of tile (i, j).
std::string TileMaterial(int i, int j) {
  std::string name = "t";
  name += std::to_string(i);
  name += '_';
  name += std::to_string(j);
  return name;
}

// A texel colour that differs from texel to texel and from tile to tile.
std::uint8_t Byte(int tile, int x, int y, int channel) {
  const auto u = [](int value) { return static_cast<unsigned>(value); };
  unsigned h = (u(tile) * 7919u + u(x) * 73856093u) ^ (u(y) * 19349663u) ^ (u(channel) * 83492791u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<std::uint8_t>(h);
}

struct LookCase {
  const char* name;
  int textureSide;        // texels; 0: no material at all
  float textureScale;     // the tiles' texture-coordinate scale
  TTexCoordsMode mode;
  TGLTextureWrap wrap;
  TGLTextureMode paint;
  TColorVector emission;
  bool disabled;          // the texture is switched off
  int mostSide;           // of the far field
};

struct FarFieldLooks : ::testing::TestWithParam<LookCase> {
  FormulaSource source;
  TGLTerrainRenderer renderer;
  TGLMaterialLibrary library;
  TerrainField field;

  void SetUp() override {
    const LookCase& c = GetParam();
    renderer.SetTileSize(kTileSize);
    renderer.TilesPerTexture = kTiles;
    renderer.MaterialLibrary = &library;
    renderer.MaterialEmission = {0.2f, 0.4f, 0.6f, 1};
    source.textureMode = c.mode;
    source.textureScale = c.textureScale;
    if (c.textureSide > 0) {
      for (int j = 0; j < kTiles; ++j)
        for (int i = 0; i < kTiles; ++i) {
          TBitmap24 image(c.textureSide, c.textureSide);
          for (int y = 0; y < c.textureSide; ++y)
            for (int x = 0; x < c.textureSide; ++x)
              for (int ch = 0; ch < 3; ++ch) image.ScanLine(y)[3 * x + ch] = Byte(j * kTiles + i, x, y, ch);
          TGLLibMaterial& m = library.AddTextureMaterial(TileMaterial(i, j), image);
          m.Material.Texture.TextureWrap = c.wrap;
          m.Material.Texture.TextureMode = c.paint;
          m.Material.Texture.Disabled = c.disabled;
          m.Material.FrontProperties.Emission = c.emission;
        }
      source.material = [](int left, int top) { return TileMaterial(left / kTileSize, top / kTileSize); };
    }
    renderer.SetHeightDataSource(&source);
    field.Update(renderer);
  }
  void TearDown() override { renderer.SetHeightDataSource(nullptr); }

  // The colour the drawer shows at grid position (u, v), channel ch (red,
  // green, blue), 0 .. 255: the tile's texture at the nearest texel, painted.
  double Shown(double u, double v, int ch) const {
    const LookCase& c = GetParam();
    const int i = static_cast<int>(u) / kTileSize, j = static_cast<int>(v) / kTileSize;
    const TileLook& look = field.Tile(i, j);
    const float rendererRgb[3] = {renderer.MaterialEmission.red, renderer.MaterialEmission.green,
                                  renderer.MaterialEmission.blue};
    if (!look.material) return 255.0 * rendererRgb[ch];
    const float emission[3] = {c.emission.red, c.emission.green, c.emission.blue};
    if (c.disabled) return 255.0 * emission[ch];
    const double originU = look.localTexCoords ? i * kTileSize : 0, originV = look.localTexCoords ? j * kTileSize : 0;
    auto texel = [&](double s) {
      const long long t = static_cast<long long>(std::floor(s * c.textureSide));
      const bool repeats = c.wrap == TGLTextureWrap::twBoth;
      return static_cast<int>(repeats ? ((t % c.textureSide) + c.textureSide) % c.textureSide
                                      : std::clamp<long long>(t, 0, c.textureSide - 1));
    };
    const int x = texel((u - originU) * look.texPerStepS), y = texel((v - originV) * look.texPerStepT);
    const double value = Byte(j * kTiles + i, x, y, 2 - ch);  // bitmaps hold blue, green, red
    if (c.paint != TGLTextureMode::tmModulate) return value;
    const bool black = c.emission.red == 0 && c.emission.green == 0 && c.emission.blue == 0;
    return black ? value : value * emission[ch];
  }
};

TEST_P(FarFieldLooks, EachTexelIsTheMeanOfWhatItsSquareShows) {
  const FarFieldLayout layout = FarFieldLayoutOf(field, GetParam().mostSide);
  ASSERT_FALSE(layout.Empty());
  const FarFieldImage image = MakeFarFieldImage(field, layout, renderer.MaterialEmission);
  ASSERT_EQ(image.layout, layout);
  ASSERT_EQ(image.rgb.size(), 3u * layout.width * layout.height);
  constexpr int kSamples = 4;  // per side of a texel's square
  const double side = 1.0 / layout.texelsPerStep;
  int wrong = 0;
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        double sum = 0;
        for (int b = 0; b < kSamples; ++b)
          for (int a = 0; a < kSamples; ++a)
            sum += Shown((x + (a + 0.5) / kSamples) * side, (y + (b + 0.5) / kSamples) * side, ch);
        const double expected = sum / (kSamples * kSamples);
        const int got = image.rgb[3 * (static_cast<std::size_t>(y) * layout.width + x) + ch];
        if (std::abs(got - expected) > 1 && ++wrong <= 5)
          ADD_FAILURE() << "texel " << x << "," << y << " channel " << ch << ": " << got << ", shown " << expected;
      }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, FarFieldLooks,
    ::testing::Values(
        // Land cover: each tile's own texture covers it once, 4 texels per step.
        LookCase{"own texture per tile, a texel per step", 64, kTiles, TTexCoordsMode::tcmLocal,
                 TGLTextureWrap::twNone, TGLTextureMode::tmModulate, {1, 1, 1, 1}, false, 64},
        LookCase{"own texture per tile, full detail", 64, kTiles, TTexCoordsMode::tcmLocal, TGLTextureWrap::twNone,
                 TGLTextureMode::tmModulate, {1, 1, 1, 1}, false, 4096},
        // The window's "Default": one texture repeating within every tile, no emission.
        LookCase{"repeating twice in each tile", 16, 2 * kTiles, TTexCoordsMode::tcmLocal, TGLTextureWrap::twBoth,
                 TGLTextureMode::tmModulate, {0, 0, 0, 1}, false, 64},
        LookCase{"running across the ground, clamped", 64, kTiles / 2.0f, TTexCoordsMode::tcmWorld,
                 TGLTextureWrap::twNone, TGLTextureMode::tmModulate, {1, 1, 1, 1}, false, 64},
        LookCase{"magnified", 4, kTiles, TTexCoordsMode::tcmLocal, TGLTextureWrap::twNone,
                 TGLTextureMode::tmModulate, {1, 1, 1, 1}, false, 4096},
        LookCase{"modulated by the emission", 32, kTiles, TTexCoordsMode::tcmLocal, TGLTextureWrap::twNone,
                 TGLTextureMode::tmModulate, {0.5f, 1, 0.25f, 1}, false, 64},
        LookCase{"replacing the emission", 32, kTiles, TTexCoordsMode::tcmLocal, TGLTextureWrap::twNone,
                 TGLTextureMode::tmReplace, {0.5f, 1, 0.25f, 1}, false, 64},
        LookCase{"texture switched off", 32, kTiles, TTexCoordsMode::tcmLocal, TGLTextureWrap::twNone,
                 TGLTextureMode::tmModulate, {0.5f, 1, 0.25f, 1}, true, 64},
        LookCase{"no material: the renderer's emission", 0, kTiles, TTexCoordsMode::tcmLocal, TGLTextureWrap::twNone,
                 TGLTextureMode::tmModulate, {1, 1, 1, 1}, false, 64}),
    [](const auto& info) {
      std::string n = info.param.name;
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
      return n;
    });

TEST(FarFieldLayout, TheFinestPowerOfTwoThatFitsWithAWholeTexelPerTile) {
  FormulaSource source;
  TGLTerrainRenderer renderer;
  renderer.SetTileSize(kTileSize);
  renderer.TilesPerTexture = kTiles;
  renderer.SetHeightDataSource(&source);
  TerrainField field;
  field.Update(renderer);
  struct Case {
    int mostSide;
    double texelsPerStep;
  } cases[] = {{100000, kFarFieldMostTexelsPerStep}, {kPeriod * 2, 2}, {kPeriod * 2 - 1, 1}, {kPeriod / 16, 0.0625},
               {kTiles, 1.0 / kTileSize}, {kTiles - 1, 0}};
  for (const Case& c : cases) {
    const FarFieldLayout layout = FarFieldLayoutOf(field, c.mostSide);
    EXPECT_EQ(layout.texelsPerStep, c.texelsPerStep) << c.mostSide;
    EXPECT_EQ(layout.width, static_cast<int>(kPeriod * c.texelsPerStep)) << c.mostSide;
    EXPECT_EQ(layout.height, layout.width) << c.mostSide;
  }
  // A ground with a tile that could not be read has no far field.
  FormulaSource failing;
  failing.fail = true;
  renderer.SetHeightDataSource(&failing);
  field.Update(renderer);
  EXPECT_TRUE(FarFieldLayoutOf(field, 100000).Empty());
  renderer.SetHeightDataSource(nullptr);
}

}  // namespace
}  // namespace render_test
