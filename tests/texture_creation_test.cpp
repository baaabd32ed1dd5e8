#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/core/land_cover_schemes.h"
#include "landscape/random_generator.h"
#include "landscape/texel_colour.h"
#include "shading_fixture.h"

namespace {

using landscape::TColor24;
using platform::TColorVector;
using platform::TVector4f;
using shading_test::ShadedLandscape;
using shading_test::YieldRecorder;

// A land cover that paints a colour from the texel's position: red from the
// column, green from the row, blue from both, each byte over 255.
TColorVector PositionColour(void*, landscape::tGLBaseRandomHDS*, int x, int y, double, TVector4f) {
  auto channel = [](int byte) { return static_cast<float>((byte & 0xFF) / 255.0L); };
  return {channel(x * 7 + y * 3), channel(x * y + 11), channel(x + 5 * y), 1};
}
TColor24 PositionPixel(int x, int y) {
  return landscape::MakeColor24((x * 7 + y * 3) & 0xFF, (x * y + 11) & 0xFF, (x + 5 * y) & 0xFF);
}

// A land cover that paints the tile's indices: red i, green j (tiles of 8 texels).
TColorVector TileColour(void*, landscape::tGLBaseRandomHDS*, int x, int y, double, TVector4f) {
  return {static_cast<float>((x / 8) / 255.0L), static_cast<float>((y / 8) / 255.0L), 0, 1};
}

// A landscape whose textures show the land cover unchanged: light 1, ambient 0.
struct Painted : ShadedLandscape {
  Painted(int mapSize, int tileSize, landscape::tLandCoverRoutine cover) : ShadedLandscape(mapSize, false, tileSize) {
    land.AmbientLight = 0;
    land.SetLandCoverCallback({cover, nullptr});
    land.ComputeNormals();
    land.ResetLightMap();
  }
  const platform::TBitmap24& Texture(const std::string& name) {
    platform::TGLLibMaterial* m = library.LibMaterialByName(name);
    if (!m) throw std::runtime_error("no material " + name);
    return m->Material.Texture.Image;
  }
};

TEST(PackTexel, KeepsTheLowEightBitsOfTheRoundedChannel) {
  struct Case {
    float value;
    int byte;
  };
  const Case cases[] = {{0, 0}, {1, 255}, {0.5f, 128}, {-0.5f, 128}, {-1.0f, 1}, {2, 254}, {-1e30f, 0}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(landscape::PackChannel(c.value), c.byte) << c.value;
  std::uint8_t pixel[3];
  landscape::PackTexel(landscape::LightTexel({2, 0.5f, -0.5f, 1}, {1, 1, 1, 0}, 1, 0), pixel);
  EXPECT_EQ(pixel[0], 128);  // blue
  EXPECT_EQ(pixel[1], 128);  // green
  EXPECT_EQ(pixel[2], 255);  // red, capped to 1
}

TEST(LightTexel, MultipliesByLightColourAndLightThenAddsAmbientAndCapsAtOne) {
  const TColorVector c = landscape::LightTexel({0.5f, 0.25f, 0.8f, 1}, {1, 1, 1, 0}, 0.5f, 0.5f);
  EXPECT_EQ(c.red, 0.5f);
  EXPECT_EQ(c.green, 0.25f);
  EXPECT_EQ(c.blue, 0.8f);
  const TColorVector capped = landscape::LightTexel({0.9f, -0.4f, 3, 1}, {1, 0.5f, 1, 0}, 1, 0.5f);
  EXPECT_EQ(capped.red, 1.0f);
  EXPECT_FLOAT_EQ(capped.green, -0.4f);  // no lower bound
  EXPECT_EQ(capped.blue, 1.0f);
}

TEST(AverageColor, RoundsEachChannelDown) {
  EXPECT_EQ(landscape::AverageColor(landscape::MakeColor24(1, 200, 255), landscape::MakeColor24(2, 101, 0)),
            landscape::MakeColor24(1, 150, 127));
}

TEST(CreateTextures, OneTileGetsNoEdgeAveragingAndOneMaterial) {
  Painted p(8, 8, &PositionColour);  // n = 1, T = 8
  p.land.CreateTextures();
  ASSERT_EQ(p.library.Count(), 1);
  const platform::TGLLibMaterial& m = p.library.Material(0);
  EXPECT_EQ(m.Name, "Landscape00");
  EXPECT_EQ(m.Material.Texture.TextureWrap, platform::TGLTextureWrap::twNone);
  EXPECT_EQ(m.Material.FrontProperties.Emission.red, 1.0f);
  EXPECT_EQ(m.Material.FrontProperties.Emission.alpha, 1.0f);
  EXPECT_EQ(m.Material.Texture.MinFilter, platform::TGLMinFilter::miLinearMipmapLinear);
  const platform::TBitmap24& image = m.Material.Texture.Image;
  ASSERT_EQ(image.Width(), 8);
  ASSERT_EQ(image.Height(), 8);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) EXPECT_EQ(image.Pixel(x, y), PositionPixel(x, y)) << x << "," << y;
}

TEST(CreateTextures, TwoTilesAverageOnlyTheEdgesOfTheFirstTile) {
  Painted p(16, 8, &PositionColour);  // n = 2, T = 8
  p.land.CreateTextures();
  ASSERT_EQ(p.library.Count(), 4);
  const platform::TBitmap24& t00 = p.Texture("Landscape00");
  const platform::TBitmap24& t10 = p.Texture("Landscape10");
  const platform::TBitmap24& t01 = p.Texture("Landscape01");
  const platform::TBitmap24& t11 = p.Texture("Landscape11");
  using landscape::AverageColor;
  for (int k = 0; k < 7; ++k) {
    const TColor24 across = AverageColor(PositionPixel(7, k), PositionPixel(8, k));
    EXPECT_EQ(t00.Pixel(7, k), across);
    EXPECT_EQ(t10.Pixel(0, k), across);
    const TColor24 down = AverageColor(PositionPixel(k, 7), PositionPixel(k, 8));
    EXPECT_EQ(t00.Pixel(k, 7), down);
    EXPECT_EQ(t01.Pixel(k, 0), down);
  }
  // The corner is averaged with the right neighbour first, then with the one below.
  const TColor24 across = AverageColor(PositionPixel(7, 7), PositionPixel(8, 7));
  const TColor24 corner = AverageColor(across, PositionPixel(7, 8));
  EXPECT_EQ(t10.Pixel(0, 7), across);
  EXPECT_EQ(t00.Pixel(7, 7), corner);
  EXPECT_EQ(t01.Pixel(7, 0), corner);
  // The edges of the last tile row and column keep their painted pixels.
  for (int k = 0; k < 8; ++k) {
    if (k > 0) {  // (0, 7) and (7, 0) lie on tile (0, 0)'s edges
      EXPECT_EQ(t10.Pixel(k, 7), PositionPixel(8 + k, 7));
      EXPECT_EQ(t01.Pixel(7, k), PositionPixel(7, 8 + k));
    }
    EXPECT_EQ(t11.Pixel(k, 0), PositionPixel(8 + k, 8));
    EXPECT_EQ(t11.Pixel(0, k), PositionPixel(8, 8 + k));
  }
}

TEST(CreateTextures, TwelveTilesPerSideSeparateColumnAndRowInTheNames) {
  Painted p(96, 8, &TileColour);  // n = 12
  p.land.CreateTextures();
  ASSERT_EQ(p.library.Count(), 144);
  EXPECT_EQ(p.library.Material(0).Name, "Landscape0_0");
  EXPECT_EQ(p.library.Material(143).Name, "Landscape11_11");
  // Tiles (11, 1) and (1, 11) keep apart, and each name holds its own tile.
  for (const auto& [i, j] : {std::pair{11, 1}, std::pair{1, 11}, std::pair{11, 11}, std::pair{3, 4}})
    EXPECT_EQ(p.Texture("Landscape" + std::to_string(i) + "_" + std::to_string(j)).Pixel(3, 3),
              landscape::MakeColor24(i, j, 0));
}

TEST(CreateTextures, ReportsEachTileRowBeforeItsFirstTexel) {
  // n = 8 with small tiles (painted on one core) and large ones (on two).
  for (int tileSize : {8, 32}) {
    Painted p(8 * tileSize, tileSize, &PositionColour);
    YieldRecorder recorder(p.land);
    p.land.CreateTextures();
    EXPECT_EQ(recorder.ProgressSteps("Texture creation"), (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88}));
    // One yield per tile row and five per texel.
    const int texels = 64 * tileSize * tileSize;
    EXPECT_EQ(recorder.Count("Texture creation"), 8 + 5 * texels);
    int before = 0;  // the yield of each tile row comes before its texels' yields
    for (const auto& y : recorder.Yields()) {
      if (y.second == 12) break;
      ++before;
    }
    EXPECT_EQ(before, 1 + 5 * texels / 8);
    EXPECT_EQ(p.land.TaskProgress, 88);
  }
}

TEST(CreateTextures, HandsTheCallbackTheInterpolatedHeightAndThePointsNormal) {
  struct Seen {
    int x, y;
    double z;
    TVector4f normal;
  };
  static std::vector<Seen> seen;
  seen.clear();
  Painted p(8, 8, [](void*, landscape::tGLBaseRandomHDS*, int x, int y, double z, TVector4f n) {
    seen.push_back({x, y, z, n});
    return TColorVector{0, 0, 0, 1};
  });
  p.SetHeights([](int i, int j) { return static_cast<float>(i * 10 + j * 100); });
  p.land.TextureScale = 2;
  p.land.ComputeNormals();
  p.land.ResetLightMap();
  p.land.CreateTextures();
  ASSERT_EQ(seen.size(), 16u * 16u);
  // Pixel rows top to bottom, columns left to right.
  EXPECT_EQ(seen[1].x, 1);
  EXPECT_EQ(seen[1].y, 0);
  EXPECT_EQ(seen[16].x, 0);
  EXPECT_EQ(seen[16].y, 1);
  // Texel (3, 5) lies at map position (1.5, 2.5) on the plane; its normal is point (1, 2)'s.
  const Seen& t = seen[5 * 16 + 3];
  EXPECT_EQ(t.z, 15.0 + 250.0);
  EXPECT_EQ(t.normal.x, p.land.NormalMap[1][2].x);
  EXPECT_EQ(t.normal.z, p.land.NormalMap[1][2].z);
}

TEST(CreateTextures, LightsEachTexelFromTheLightMap) {
  Painted p(8, 8, [](void*, landscape::tGLBaseRandomHDS*, int, int, double, TVector4f) {
    return TColorVector{0.5f, 0.5f, 0.5f, 1};
  });
  p.land.AmbientLight = 0.5f;
  p.land.LightMap[2][3] = 0.0f;
  p.land.LightMap[4][1] = 0.5f;
  p.land.CreateTextures();
  const platform::TBitmap24& image = p.Texture("Landscape00");
  EXPECT_EQ(image.Pixel(2, 3), landscape::MakeColor24(64, 64, 64));    // 0.25 -> 63.75
  EXPECT_EQ(image.Pixel(4, 1), landscape::MakeColor24(128, 128, 128));  // 0.5 -> 127.5, to even
  EXPECT_EQ(image.Pixel(0, 0), landscape::MakeColor24(191, 191, 191));  // 0.75 -> 191.25
}

TEST(CreateTextures, SlopesOnLevelGroundGivesRed130Green0Blue255) {
  // (-1, -8.74e-8, pi) x (1 + 0.5): red -382.5 rounds to -382, whose low byte is 130.
  Painted p(16, 8, &app::SlopesLandCover);
  p.land.AmbientLight = 0.5f;
  p.land.CreateTextures();
  ASSERT_EQ(p.library.Count(), 4);
  for (int k = 0; k < 4; ++k) {
    const platform::TBitmap24& image = p.library.Material(k).Material.Texture.Image;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(image.Pixel(x, y), landscape::MakeColor24(130, 0, 255)) << x << "," << y;
  }
}

TEST(CreateTextures, MakesNothingWhenTheMapIsSmallerThanATile) {
  Painted p(4, 8, &PositionColour);
  p.land.CreateTextures();
  EXPECT_EQ(p.library.Count(), 0);
  EXPECT_EQ(p.land.TaskName, "Texture creation");
  EXPECT_EQ(p.land.TaskProgress, 0);
}

TEST(CreateTextures, AFailingLandCoverEndsTheStepAndKeepsEarlierMaterials) {
  Painted p(16, 8, [](void*, landscape::tGLBaseRandomHDS*, int x, int y, double, TVector4f) -> TColorVector {
    if (x == 12 && y == 3) throw std::runtime_error("land cover failed");
    return {0, 0, 0, 1};
  });
  EXPECT_THROW(p.land.CreateTextures(), std::runtime_error);
  EXPECT_EQ(p.library.Count(), 0);
}

TEST(CreateTextures, AFailureInALargeLandscapeStopsBothCoresCleanly) {
  // Called in texel order on one core, and for whole tiles on both when the
  // draws are known.
  static const landscape::tLandCoverDraws kOneDraw{1, nullptr};
  for (const landscape::tLandCoverDraws* draws : {static_cast<const landscape::tLandCoverDraws*>(nullptr), &kOneDraw}) {
    Painted p(256, 32, [](void*, landscape::tGLBaseRandomHDS*, int x, int y, double, TVector4f) -> TColorVector {
      if (x == 200 && y == 150) throw std::runtime_error("land cover failed");
      landscape::Random();
      return {0.5f, 0.5f, 0.5f, 1};
    });
    p.land.LandCoverCallback.Draws = draws;
    EXPECT_THROW(p.land.CreateTextures(), std::runtime_error);
    EXPECT_EQ(p.library.Count(), 0);
    if (!draws) {
      EXPECT_EQ(p.land.TaskProgress, 50);  // in tile row 4 of 8
    }
  }
}

// A landscape with sea, beach, land and snow on slopes of every steepness, its
// textures painted twice from the same generator state: with the scheme's
// draws known (whole tiles on both cores) and unknown (the calls in texel
// order). The bitmaps, the generator's end state and the yields agree.
TEST(CreateTextures, KnownDrawsPaintTheSameTexturesAsTheCallsInOrder) {
  app::Thresholds = {1.44f, 27, 5, 35};
  auto noise = [](std::uint32_t seed) {
    auto image = std::make_unique<platform::TBitmap24>(23, 17);
    for (int x = 0; x < 23; ++x)
      for (int y = 0; y < 17; ++y) image->SetPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    return image;
  };
  app::Images = {noise(1), noise(2), noise(3), noise(4), noise(5), noise(6), noise(7)};
  const landscape::tLandCoverEvent schemes[] = {{},
                                                {&app::FlashyLandCover, nullptr, &app::kFlashyDraws},
                                                {&app::SlopesLandCover, nullptr, &app::kSlopesDraws},
                                                {&app::RealisticLandCover, nullptr, &app::kRealisticDraws}};
  for (const landscape::tLandCoverEvent& scheme : schemes) {
    std::vector<std::vector<std::uint8_t>> pixels[2];
    std::uint32_t endState[2];
    int yields[2];
    for (int known = 0; known < 2; ++known) {
      ShadedLandscape s(128, true, 32);  // 4 x 4 tiles of 128 x 128 texels
      s.land.TextureScale = 4;
      s.SetHeights([](int i, int j) { return static_cast<float>(4000 * std::sin(i / 9.0) * std::cos(j / 13.0) - 300); });
      s.land.Shadows = true;
      s.land.SetLightDirection(shading_test::PanelLight(0.5));
      s.Light();
      s.land.SetLandCoverCallback(scheme);
      if (!known) s.land.LandCoverCallback.Draws = nullptr;
      landscape::RandSeed = 12345;
      YieldRecorder recorder(s.land);
      s.land.CreateTextures();
      endState[known] = landscape::RandSeed;
      yields[known] = recorder.Count("Texture creation");
      for (int k = 0; k < s.library.Count(); ++k) {
        const auto& bytes = s.library.Material(k).Material.Texture.Image.Bytes();
        pixels[known].emplace_back(bytes.begin(), bytes.end());
      }
    }
    ASSERT_EQ(pixels[1].size(), 16u);
    EXPECT_TRUE(pixels[0] == pixels[1]);
    EXPECT_EQ(endState[0], endState[1]);
    EXPECT_EQ(yields[0], yields[1]);
  }
  app::ReleaseTextureImages();
  app::Thresholds = {};
}

TEST(CreateTextures, NeedsAMaterialLibrary) {
  Painted p(8, 8, &PositionColour);
  p.renderer.MaterialLibrary = nullptr;
  EXPECT_THROW(p.land.CreateTextures(), std::runtime_error);
}

}  // namespace
