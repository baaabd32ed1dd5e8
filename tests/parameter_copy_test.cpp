// The copy of the panel's settings into a new landscape.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/land_cover_schemes.h"
#include "app/core/parameter_copy.h"

using app::CopyParameters;
using app::PanelSettings;

namespace {

// Builds a landscape the way the panel does. The landscape gets its renderer before
// CopyParameters, so the renderer fields the copy sets (tile size, tiles per texture, bounds
// callback) can be read back through b.renderer. The copy is handed a pointer to classes, so the
// land-cover callback's Object points into this very object (checked at 160).
struct Built {
  platform::TGLTerrainRenderer renderer;
  landscape::tGLFractalHDS landscape;
  app::LandCoverClassMap classes;
  explicit Built(const PanelSettings& s) {
    landscape.SetTerrainRenderer(&renderer);
    CopyParameters(s, landscape, &classes);
  }
};

}  // namespace

// Default PanelSettings. The expected values double as the slider positions' designed meaning.
TEST(ParameterCopy, TheDesignedDefaults) {
  Built b{PanelSettings{}};
  const landscape::tGLFractalHDS& l = b.landscape;
  EXPECT_EQ(l.Depth(), 7);
  EXPECT_EQ(l.MapSize, 128);
  EXPECT_EQ(b.renderer.TileSize(), 32);
  EXPECT_EQ(b.renderer.TilesPerTexture, 4.0f);
  EXPECT_TRUE(l.Cyclic());
  EXPECT_EQ(b.renderer.OnGetTerrainBounds, nullptr) << "cyclic ground repeats without end";
  EXPECT_EQ(l.Seed, 4);
  EXPECT_EQ(l.Amplitude(), 60);
  EXPECT_EQ(l.Roughness(), 0.4f);
  EXPECT_TRUE(l.Sea);
  EXPECT_EQ(l.SeaLevel(), -12.0f);
  EXPECT_EQ(l.SeaTransparency(), 9.0f);
  EXPECT_TRUE(l.RainErosion);
  EXPECT_EQ(l.ErosionRate, 0.2f);
  EXPECT_EQ(l.DepositionRate, 0.2f);
  EXPECT_TRUE(l.SeaErosion);
  EXPECT_EQ(l.BeachHeight, 1.2f);
  EXPECT_TRUE(l.LifeErosion);
  EXPECT_EQ(l.Robustness, 1.0f);
  EXPECT_FALSE(l.Stepped);
  EXPECT_EQ(l.StepCount, 10);
  EXPECT_EQ(l.AmbientLight, 0.5f);
  EXPECT_TRUE(l.Lighting);
  EXPECT_TRUE(l.Shadows);
  EXPECT_TRUE(l.LandCover);
  EXPECT_EQ(l.TextureScale, 4);
  // BeachLimit is 1.2 times BeachHeight, 1.2 × 1.2. Computing it in long double, then rounding to
  // float, pins the exact float the copy must produce.
  EXPECT_EQ(app::Thresholds.BeachLimit, static_cast<float>(1.2L * 1.2f));
  EXPECT_FLOAT_EQ(app::Thresholds.BeachLimit, 1.44f);
  EXPECT_EQ(app::Thresholds.SnowAltitude, 27.0f);
  EXPECT_EQ(app::Thresholds.GentleSlope, 5.0f);
  EXPECT_EQ(app::Thresholds.SteepSlope, 55.0f);
  EXPECT_EQ(l.LandCoverCallback.Code, &app::RealisticLandCover);
  EXPECT_EQ(l.LandCoverCallback.Object, static_cast<const void*>(&b.classes));
  // Sun height 3: (-0.3, -0.9539392, -0.3) normalised.
  const double len = std::sqrt(0.09 + 0.91 + 0.09);
  EXPECT_NEAR(l.LightDirection.x, -0.3 / len, 1e-7);
  EXPECT_NEAR(l.LightDirection.y, -std::sqrt(0.91) / len, 1e-7);
  // A w of zero makes the vector a direction rather than a point. Its length is sqrt(1.09), which
  // is why each component is divided by len.
  EXPECT_EQ(l.LightDirection.w, 0.0f);
}

// A bounded landscape gets a sea level twice the cyclic one for the same position.
TEST(ParameterCopy, ANonCyclicLandscapeDoublesItsSeaLevel) {
  PanelSettings s;
  s.Cyclic = false;
  Built b{s};
  EXPECT_EQ(b.landscape.SeaLevel(), -24.0f);
  EXPECT_EQ(b.landscape.SeaTransparency(), 3.0f);  // (-24 + 30) x 0.5
  // Unlike the cyclic default at 133, a bounded landscape installs a bounds callback on the
  // renderer.
  EXPECT_NE(b.renderer.OnGetTerrainBounds, nullptr) << "a bounded ground";
}

struct SeaLevelCase {
  int position;
  bool cyclic;
  float seaLevel;
};

// The sea level is (position − 5) × 6 on a cyclic map and twice that on a bounded one. For
// example, 10 gives 30 or 60, and the default of −12 matches position 3.
TEST(ParameterCopy, SeaLevelPositions) {
  const SeaLevelCase cases[] = {{5, true, 0}, {10, true, 30}, {10, false, 60}, {0, true, -30}, {0, false, -60}};
  for (const SeaLevelCase& c : cases) {
    PanelSettings s;
    s.SeaLevel = c.position;
    s.Cyclic = c.cyclic;
    Built b{s};
    EXPECT_EQ(b.landscape.SeaLevel(), c.seaLevel) << c.position << (c.cyclic ? " cyclic" : " bounded");
  }
}

// Robustness is 10 to the position, so −2 gives 0.01. TextureScale is 2 to the position, so the
// default of 4 at 153 is position 2.
TEST(ParameterCopy, RobustnessIsAPowerOfTenAndTextureScaleAPowerOfTwo) {
  const std::pair<int, float> robustness[] = {{-2, 0.01f}, {0, 1.0f}, {3, 1000.0f}, {5, 100000.0f}};
  for (auto [position, value] : robustness) {
    PanelSettings s;
    s.Robustness = position;
    EXPECT_EQ(Built{s}.landscape.Robustness, value) << position;
  }
  const std::pair<int, int> scales[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}};
  for (auto [position, value] : scales) {
    PanelSettings s;
    s.TextureScale = position;
    EXPECT_EQ(Built{s}.landscape.TextureScale, value) << position;
  }
}

// The landforms: off at their defaults; then the island's band in twentieths
// of the side, K from 0.015 growing by sqrt 2 a position, two steps more than
// the age, the talus angle 60 - 4p degrees, and the river threshold a share
// from 3 % down to 0.03 % of the map.
TEST(ParameterCopy, LandformPositions) {
  {
    // Binding a reference to a member of the temporary Built keeps the whole temporary alive for
    // the reference's scope.
    const landscape::tGLFractalHDS& l = Built{PanelSettings{}}.landscape;
    EXPECT_EQ(l.IslandBand, 0.0f);
    EXPECT_EQ(l.RiverErodibility, 0.0f);
    EXPECT_EQ(l.TalusAngle, 0.0f);
    EXPECT_FALSE(l.Rivers);
  }
  struct Row {
    int position;
    float island, erodibility;
    int steps;
    float talus, share;
  };
  // Worked rows: at p = 5 the island band is 5/20, K is 0.015 × sqrt2^4 = 0.06, steps are 5 + 2,
  // talus is 60 − 20, and the share is 10^(−1.5 − 0.2 × 5).
  const Row rows[] = {
      {1, 0.05f, 0.015f, 3, 56.0f, static_cast<float>(std::pow(10.0L, -1.7L))},
      {5, 0.25f, 0.06f, 7, 40.0f, static_cast<float>(std::pow(10.0L, -2.5L))},
      {10, 0.5f, static_cast<float>(0.015L * std::pow(2.0L, 4.5L)), 12, 20.0f, static_cast<float>(std::pow(10.0L, -3.5L))},
  };
  for (const Row& r : rows) {
    PanelSettings s;
    // The chained assignment puts all five landform sliders at the same position, so one row
    // checks them together.
    s.Island = s.RiverErosion = s.ErosionAge = s.SlopeLimit = s.RiverSize = r.position;
    s.Rivers = true;
    const landscape::tGLFractalHDS& l = Built{s}.landscape;
    EXPECT_EQ(l.IslandBand, r.island) << r.position;
    // The values built from pow use FLOAT_EQ (a few ulps of slack). The others must match exactly.
    EXPECT_FLOAT_EQ(l.RiverErodibility, r.erodibility) << r.position;
    EXPECT_EQ(l.RiverErosionSteps, r.steps) << r.position;
    EXPECT_EQ(l.TalusAngle, r.talus) << r.position;
    EXPECT_TRUE(l.Rivers);
    EXPECT_FLOAT_EQ(l.RiverSourceShare, r.share) << r.position;
  }
}

// Height 10 gives a light lying flat (y 0), split evenly between −x and −z. Height 0 points
// straight down.
TEST(ParameterCopy, SunHeightTenLightsFromTheHorizonAndZeroFromOverhead) {
  PanelSettings s;
  s.SunHeight = 10;
  const platform::TVector4f horizon = Built{s}.landscape.LightDirection;
  EXPECT_FLOAT_EQ(horizon.x, static_cast<float>(-1 / std::sqrt(2.0)));
  EXPECT_EQ(horizon.y, 0.0f);
  EXPECT_FLOAT_EQ(horizon.z, static_cast<float>(-1 / std::sqrt(2.0)));
  s.SunHeight = 0;
  const platform::TVector4f overhead = Built{s}.landscape.LightDirection;
  EXPECT_EQ(overhead.x, 0.0f);
  EXPECT_EQ(overhead.y, -1.0f);
  EXPECT_EQ(overhead.z, 0.0f);
}

// Quality 1 and 2 pick schemes, and the default picks RealisticLandCover (159). An Object equal to
// the landscape itself marks the landscape's own default callback, left in place for 0, for an
// unknown item, or when land cover is off.
TEST(ParameterCopy, QualityChoosesTheSchemeOnlyWithLandCover) {
  PanelSettings s;
  s.Quality = 1;
  EXPECT_EQ(Built{s}.landscape.LandCoverCallback.Code, &app::FlashyLandCover);
  s.Quality = 2;
  EXPECT_EQ(Built{s}.landscape.LandCoverCallback.Code, &app::SlopesLandCover);
  s.Quality = 0;
  {
    Built b{s};
    EXPECT_EQ(b.landscape.LandCoverCallback.Object, static_cast<void*>(&b.landscape)) << "DefaultLandCover";
  }
  s.Quality = 7;  // no such item: the fresh landscape keeps its default
  {
    Built b{s};
    EXPECT_EQ(b.landscape.LandCoverCallback.Object, static_cast<void*>(&b.landscape));
  }
  s.Quality = 3;
  s.LandCover = false;
  {
    Built b{s};
    EXPECT_FALSE(b.landscape.LandCover);
    EXPECT_EQ(b.landscape.LandCoverCallback.Object, static_cast<void*>(&b.landscape));
  }
}

// Thresholds is a namespace-level variable rewritten by every copy, so it must be read right after
// the Built it belongs to. A Steep of 0 gives a steep slope of 0, against 55 by default.
TEST(ParameterCopy, ThresholdsFollowAmplitudeAndSnow) {
  PanelSettings s;
  s.Amplitude = 100;
  s.Snow = 4;
  s.BeachHeight = 10;
  s.Steep = 0;
  Built b{s};
  EXPECT_EQ(b.landscape.BeachHeight, 10.0f);
  EXPECT_EQ(app::Thresholds.BeachLimit, 12.0f);
  EXPECT_EQ(app::Thresholds.SnowAltitude, 20.0f);
  EXPECT_EQ(app::Thresholds.SteepSlope, 0.0f);
}
