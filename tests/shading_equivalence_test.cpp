// The engine's shading steps give the same bits as their literal transcription
// over many landscapes, scales, light directions and texture scales.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/land_cover_schemes.h"
#include "app/core/parameter_copy.h"
#include "landscape/random_generator.h"
#include "shading_fixture.h"
#include "shading_reference.h"

namespace {

using shading_test::ShadedLandscape;

// Each Case is one landscape configuration. Every case is built twice and shaded once by the
// engine and once by the reference steps.
struct Case {
  int depth;
  int textureScale;
  bool cyclic;
  platform::TVector4f light;
  platform::TGLCoordinates scale;  // z 0: MapSize / 128, as the generator sets it
  bool shadows, smoothing;
  app::LandCoverQuality quality;
  int roughness;
};

// A linear congruential step feeds each pixel, and seed >> 8 keeps the top 24 bits as the colour.
// The odd sizes make texture lookups wrap at uneven places.
std::unique_ptr<platform::TBitmap24> NoiseImage(int width, int height, std::uint32_t seed) {
  auto image = std::make_unique<platform::TBitmap24>(width, height);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      seed = seed * 1664525u + 1013904223u;
      image->SetPixel(x, y, seed >> 8);
    }
  return image;
}

template <typename T>
bool SameBits(const landscape::tSquareMap<T>& a, const landscape::tSquareMap<T>& b) {
  // Sides are compared first so that memcmp never reads past the smaller map. Comparing bytes
  // means that, for example, +0 and −0 count as different.
  return a.Side() == b.Side() &&
         std::memcmp(a.Data(), b.Data(), sizeof(T) * static_cast<std::size_t>(a.Side()) * a.Side()) == 0;
}

void Build(ShadedLandscape& s, const Case& c) {
  app::PanelSettings settings;
  settings.Depth = c.depth;
  settings.Cyclic = c.cyclic;
  settings.Roughness = c.roughness;
  settings.Quality = static_cast<int>(c.quality);
  // The window value is required by CopyParameters but is not checked here.
  int window = 0;
  app::CopyParameters(settings, s.land, &window);
  // These fields are set after CopyParameters, so the case's values win over whatever the copy
  // wrote.
  s.land.TextureScale = c.textureScale;
  s.land.Shadows = c.shadows;
  s.land.LightSmoothing = c.smoothing;
  s.land.SetLightDirection(c.light);
  s.land.ResetHeights();
  s.land.ComputeHeights();
  // A z of 0 keeps the renderer's own z and changes only x and y.
  s.renderer.Scale = {c.scale.x, c.scale.y, c.scale.z == 0 ? s.renderer.Scale.z : c.scale.z};
}

TEST(ShadingEquivalence, FastStepsMatchTheLiteralOnes) {
  using Q = app::LandCoverQuality;
  const platform::TVector4f panel3 = shading_test::PanelLight(0.3), panel8 = shading_test::PanelLight(0.8),
                            panel10 = shading_test::PanelLight(1), low{-1, -0.05f, -0.4f, 0},
                            reverse{0.6f, -0.5f, 0.2f, 0}, overhead{0, -1, 0, 0};
  const Case cases[] = {
      {7, 4, true, panel3, {1, 1, 0}, true, true, Q::Realistic, 4},
      {6, 1, true, panel3, {1, 1, 0}, true, true, Q::Flashy, 4},
      {6, 2, false, panel8, {1, 1, 0}, true, true, Q::Basic, 7},
      {5, 3, true, low, {0.5f, 2, 3}, true, true, Q::Slopes, 9},
      {5, 8, false, reverse, {1.5f, 0.25f, 0.5f}, true, true, Q::Realistic, 2},
      {4, 16, true, panel10, {1, 1, 0}, true, true, Q::Realistic, 4},
      {6, 4, true, overhead, {1, 1, 0}, true, true, Q::Flashy, 10},
      {5, 4, false, panel3, {1, 1, 0}, false, true, Q::Realistic, 4},
      {5, 4, true, panel8, {1, 1, 0}, true, false, Q::Realistic, 0},
      {3, 2, true, low, {1, 1, 0}, true, true, Q::Flashy, 4},
      {8, 2, true, panel3, {1, 1, 0}, true, true, Q::Realistic, 4},
  };
  // The thresholds and images are process-wide. They are set once for all cases and released at
  // the end so that later tests do not inherit them.
  app::Thresholds = {1.44f, 27, 5, 55};
  app::Images.Moss = NoiseImage(37, 29, 1);
  app::Images.Sea = NoiseImage(64, 64, 2);
  app::Images.Snow = NoiseImage(16, 40, 3);
  app::Images.Rock = NoiseImage(50, 50, 4);
  app::Images.DarkSand = NoiseImage(9, 13, 5);
  app::Images.EarthGrass = NoiseImage(33, 31, 6);
  app::Images.LightSand = NoiseImage(4, 4, 7);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(index++));
    ShadedLandscape fast(8), literal(8);
    Build(fast, c);
    Build(literal, c);
    // The shading comparison means something only if both landscapes start from identical heights,
    // so a mismatch here stops the case.
    ASSERT_TRUE(SameBits(fast.land.HeightMap, literal.land.HeightMap));

    fast.land.ComputeNormals();
    shading_reference::ComputeNormals(literal.land);
    EXPECT_TRUE(SameBits(fast.land.NormalMap, literal.land.NormalMap));

    fast.land.ComputeLightMap();
    shading_reference::ComputeLightMap(literal.land);
    EXPECT_TRUE(SameBits(fast.land.LightMap, literal.land.LightMap));

    // The shared generator is rewound before the reference texturing, so both sides draw from the
    // same state. The check after it shows both made the same number of draws.
    const std::uint32_t seed = landscape::RandSeed;
    fast.land.CreateTextures();
    const std::uint32_t after = landscape::RandSeed;
    landscape::RandSeed = seed;
    const auto tiles = shading_reference::CreateTextures(literal.land);
    EXPECT_EQ(landscape::RandSeed, after);
    const int n = fast.land.MapSize / fast.renderer.TileSize();
    ASSERT_EQ(fast.library.Count(), n * n);
    int differing = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        differing += fast.library.Material(j * n + i).Material.Texture.Image.Bytes() !=
                     tiles[static_cast<std::size_t>(i) * n + j]->Bytes();
    EXPECT_EQ(differing, 0);
  }
  app::ReleaseTextureImages();
  app::Thresholds = {};
}

}  // namespace
