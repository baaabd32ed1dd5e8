#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "app/core/land_cover_schemes.h"
#include "app/core/parameter_copy.h"
#include "landscape/land_cover_colours.h"
#include "landscape/random_generator.h"
#include "shading_fixture.h"
#include "tools/jpeg_writer.h"

namespace {

using platform::TColorVector;
using platform::TVector4f;
using shading_test::DrawsBetween;
using shading_test::NextDrawReturns;
using shading_test::ShadedLandscape;

constexpr TVector4f kFlat{0, 1, 0, 0};
// Normals whose slope is 30, 60 and 70 degrees.
const TVector4f kSlope30{0.5f, static_cast<float>(std::cos(std::numbers::pi / 6)), 0, 0};
const TVector4f kSlope60{0.8660254f, 0.5f, 0, 0};
const TVector4f kSlope70{0.9396926f, static_cast<float>(std::cos(std::numbers::pi * 7 / 18)), 0, 0};

// An image of 7 x 5 pixels whose pixel (x, y) holds red x, green y and the
// image's own blue, so a sample names its image and position.
std::unique_ptr<platform::TBitmap24> MarkedImage(int blue) {
  auto image = std::make_unique<platform::TBitmap24>(7, 5);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 5; ++y) image->SetPixel(x, y, landscape::MakeColor24(x, y, blue));
  return image;
}

TColorVector Sample(int x, int y, int blue, long double brighten = 0) {
  TColorVector c = landscape::ConvertColor24(landscape::MakeColor24(x, y, blue), 1);
  return {static_cast<float>(c.red + brighten), static_cast<float>(c.green + brighten),
          static_cast<float>(c.blue + brighten), static_cast<float>(c.alpha + brighten)};
}

void ExpectColour(const TColorVector& actual, const TColorVector& expected, const std::string& what) {
  EXPECT_EQ(actual.red, expected.red) << what;
  EXPECT_EQ(actual.green, expected.green) << what;
  EXPECT_EQ(actual.blue, expected.blue) << what;
  EXPECT_EQ(actual.alpha, expected.alpha) << what;
}

enum : int { kSea = 1, kMoss, kEarthGrass, kSnow, kRock, kDarkSand, kLightSand };

// The thresholds the default controls give, a landscape with its sea surface
// at 0 and marked images in place of the seven texture images.
class LandCover : public ::testing::Test {
 protected:
  void SetUp() override {
    app::Thresholds = {1.44f, 27, 5, 55};
    land_.land.SetSeaLevel(0);
    app::Images.Sea = MarkedImage(kSea);
    app::Images.Moss = MarkedImage(kMoss);
    app::Images.EarthGrass = MarkedImage(kEarthGrass);
    app::Images.Snow = MarkedImage(kSnow);
    app::Images.Rock = MarkedImage(kRock);
    app::Images.DarkSand = MarkedImage(kDarkSand);
    app::Images.LightSand = MarkedImage(kLightSand);
  }
  void TearDown() override {
    app::ReleaseTextureImages();
    app::Thresholds = {};
  }
  TColorVector Flashy(double z, TVector4f normal, int x = 0, int y = 0) {
    return app::FlashyLandCover(nullptr, &land_.land, x, y, z, normal);
  }
  TColorVector Realistic(double z, TVector4f normal, int x = 0, int y = 0) {
    return app::RealisticLandCover(nullptr, &land_.land, x, y, z, normal);
  }

  ShadedLandscape land_{8};
};

// Each channel byte over 255, rounded to a single.
float Byte(int b) { return static_cast<float>(b / 255.0L); }
const TColorVector kBrown{Byte(165), Byte(42), Byte(42), 1}, kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1},
    kLightGreen{Byte(147), Byte(219), Byte(112), 1}, kGrey{0.75f, 0.75f, 0.75f, 1}, kGreen{0, 1, 0, 1};

// One row per class; heights and slopes lie far enough from every threshold
// that the jitter never matters. The sample position (3, 2) reads pixel (3, 2)
// of stride-1 images, (6, 4) of rock and (1, 0) of the sea (15 mod 7, 10 mod 5).
struct ClassRow {
  const char* name;
  double z;
  TVector4f normal;
  TColorVector flashy;
  TColorVector realistic;
};

TEST_F(LandCover, ClassifiesByElevationBandThenSlope) {
  const ClassRow rows[] = {
      {"steep beach", 100, kSlope70, kBrown, Sample(3, 2, kDarkSand)},
      {"steep snow", 4000, kSlope70, kBlack, Sample(6, 4, kRock)},
      {"snow", 4000, kFlat, kWhite, Sample(3, 2, kSnow)},
      {"gentle land", 1000, kFlat, kLightGreen, Sample(3, 2, kEarthGrass, 0.2L)},
      {"steep land", 1000, kSlope70, kGrey, Sample(6, 4, kRock)},
      {"other land", 1000, kSlope30, kGreen, Sample(3, 2, kMoss, 0.2L)},
  };
  for (const ClassRow& row : rows) {
    for (float r1 : {0.0f, 0.999f}) {
      NextDrawReturns(r1);
      const TColorVector f = Flashy(row.z, row.normal, 3, 2);
      ExpectColour(f, row.flashy, row.name);
      NextDrawReturns(r1);
      ExpectColour(Realistic(row.z, row.normal, 3, 2), row.realistic, row.name);
    }
  }
}

TEST_F(LandCover, FlatBeachIsYellowOrJitteredSandWithAThirdDraw) {
  NextDrawReturns(0.25);
  std::uint32_t before = landscape::RandSeed;
  EXPECT_EQ(Flashy(100, kFlat).green, 1.0f);
  EXPECT_EQ(DrawsBetween(before, landscape::RandSeed), 2);

  NextDrawReturns(0.25);
  before = landscape::RandSeed;
  landscape::Random();
  landscape::Random();
  const TColorVector sand = landscape::JitteredSand(0, 0);
  landscape::RandSeed = before;
  ExpectColour(Realistic(100, kFlat), sand, "flat beach");
  EXPECT_EQ(DrawsBetween(before, landscape::RandSeed), 3);
  EXPECT_NE(sand.red, 1.0f);  // lightened by the draw
}

TEST_F(LandCover, SeaIsShadedByDepthAndDrawsTwice) {
  struct SeaRow {
    double e;
    float green, blue;
  };
  const SeaRow rows[] = {{0, 0.4f, 1.3f}, {-0.5, 0.2f, 1.15f}, {-1, 0, 1}, {-7, 0, 1}};
  for (const SeaRow& row : rows) {
    const std::uint32_t before = landscape::RandSeed;
    const TColorVector f = Flashy(row.e, kFlat);
    EXPECT_EQ(DrawsBetween(before, landscape::RandSeed), 2);
    ExpectColour(f, {0, row.green, row.blue, 1}, "flashy sea at " + std::to_string(row.e));

    const std::uint32_t start = landscape::RandSeed;
    const TColorVector r = Realistic(row.e, kSlope70, 3, 0);  // sea pixel (15 mod 7, 0)
    EXPECT_EQ(DrawsBetween(start, landscape::RandSeed), 2);
    const TColorVector s = Sample(1, 0, kSea);
    const long double boost = row.e > -1 ? row.e + 1.0L : 0.0L;
    ExpectColour(r, {s.red, static_cast<float>(s.green + boost * 0.4L), static_cast<float>(s.blue + boost * 0.3L), 1},
                 "realistic sea at " + std::to_string(row.e));
  }
}

TEST_F(LandCover, SeaIsMeasuredFromTheSeaSurface) {
  land_.land.SetSeaLevel(2);  // the surface at 256 height units
  EXPECT_EQ(Flashy(256, kFlat).blue, 1.3f);       // e = 0: sea
  EXPECT_EQ(Flashy(300, kFlat).red, 1.0f);        // e = 44: beach (e / 128 < 1.44)
  EXPECT_EQ(Flashy(300, kFlat).green, 1.0f);
}

TEST_F(LandCover, GentleSlopeIsTestedBeforeSteepSlope) {
  app::Thresholds.SteepSlope = 0;
  for (float r1 : {0.0f, 0.5f, 0.999f}) {
    NextDrawReturns(r1);
    const TColorVector c = Flashy(1000, kFlat);
    ExpectColour(c, kLightGreen, "flat ground");
  }
}

TEST_F(LandCover, BeachIsTestedBeforeSnowWithTheUnjitteredElevation) {
  app::Thresholds.SnowAltitude = 0;
  EXPECT_EQ(Flashy(100, kFlat).blue, 0.0f);             // yellow beach, although above the snow line
  EXPECT_EQ(Flashy(1000, kFlat).blue, 1.0f);            // white snow above the beach band
  EXPECT_EQ(Flashy(1000, kSlope70).green, 0.0f);        // black steep snow
  // Just below the beach limit: 1.44 x 128 = 184.32.
  EXPECT_EQ(Flashy(184.31, kFlat).blue, 0.0f);
  EXPECT_EQ(Flashy(184.33, kFlat).blue, 1.0f);
}

TEST_F(LandCover, JitterMovesSlopeAndElevationAndThresholdsIncludeEquality) {
  // Flat ground has slope 0; a first draw of 0.5 makes the jittered slope
  // exactly 0, and the second draw (0.5 + 2^-32) leaves the elevation as it is.
  app::Thresholds.SteepSlope = 0;
  NextDrawReturns(0.5);
  EXPECT_EQ(Flashy(100, kFlat).red, kBrown.red);  // s' = 0 >= 0: steep beach
  NextDrawReturns(0.5 - 1.0 / 4294967296.0);
  EXPECT_EQ(Flashy(100, kFlat).red, 1.0f);  // s' just below 0: flat beach

  app::Thresholds = {1.44f, 20, 5, 55};
  NextDrawReturns(0.5);
  EXPECT_EQ(Flashy(2560, kFlat).blue, 1.0f);  // e' = 20 exactly: snow
  NextDrawReturns(0.0);                       // second draw 2^-32: e' = 19.98
  ExpectColour(Flashy(2560, kFlat), kLightGreen, "just below the snow line");
}

TEST_F(LandCover, SlopesShowsTheNormalAsFalseColourWithoutDrawing) {
  const std::uint32_t before = landscape::RandSeed;
  const TColorVector flat = app::SlopesLandCover(nullptr, &land_.land, 0, 0, 0, kFlat);
  EXPECT_EQ(landscape::RandSeed, before);
  EXPECT_EQ(flat.red, -1.0f);
  EXPECT_NEAR(flat.green, -8.742278e-8f, 1e-13f);
  EXPECT_EQ(flat.blue, 3.1415927f);
  EXPECT_EQ(flat.alpha, 0.0f);
  const TColorVector sixty = app::SlopesLandCover(nullptr, &land_.land, 0, 0, 0, kSlope60);
  EXPECT_NEAR(sixty.red, 0.0f, 1e-7f);
  EXPECT_EQ(sixty.green, 1.0f);
}

TEST_F(LandCover, BasicDrawsOnceAndSplitsAtTheSeaSurface) {
  land_.land.SetSeaLevel(1);
  land_.land.SetLandCoverCallback({});
  NextDrawReturns(0.5);
  const TColorVector water = land_.land.LandCoverCallback(&land_.land, 0, 0, 128.0, kFlat);
  ExpectColour(water, {0.025f, 0.025f, 1.025f, 1.025f}, "water");
  NextDrawReturns(0.5);
  const std::uint32_t before = landscape::RandSeed;
  const TColorVector grass = land_.land.LandCoverCallback(&land_.land, 0, 0, 128.0001, kFlat);
  EXPECT_EQ(DrawsBetween(before, landscape::RandSeed), 1);
  EXPECT_EQ(grass.green, static_cast<float>(128 / 255.0L) + 0.025f);
}

// Each scheme, installed as the window installs it, says what it draws before
// it is called: texture creation paints on two cores from that. Texels around
// every border of the classification, with the beach's steep test on either
// side of the jitter, and generator states that reach every first draw.
TEST_F(LandCover, EachSchemeSaysWhatItDrawsBeforeTheCall) {
  // The sea surface at 64 height units, the beach up to 64 + 1.44 x 128, the
  // snow line at 64 + 27 x 128 (before the jitter), steep from 20 degrees.
  const double heights[] = {-50, 63.99, 64, 64.01, 100, 248.31, 248.33, 3000, 3520, 5000};
  const TVector4f normals[] = {kFlat, kSlope30, kSlope60, kSlope70,
                               {0.3f, 0.9539392f, 0, 0} /* about 17.5 degrees: the jitter decides */};
  for (app::LandCoverQuality quality : {app::LandCoverQuality::Basic, app::LandCoverQuality::Flashy,
                                        app::LandCoverQuality::Slopes, app::LandCoverQuality::Realistic}) {
    app::PanelSettings settings;
    settings.Quality = static_cast<int>(quality);
    landscape::tGLFractalHDS land;
    platform::TGLTerrainRenderer renderer;
    land.SetTerrainRenderer(&renderer);
    app::CopyParameters(settings, land, nullptr);
    land.SetSeaLevel(0.5f);
    app::Thresholds = {1.44f, 27, 5, 20};  // after the copy, which sets them from the panel
    const landscape::tLandCoverEvent& cover = land.LandCoverCallback;
    ASSERT_NE(cover.Draws, nullptr) << "quality " << settings.Quality;
    for (double z : heights)
      for (const TVector4f& normal : normals)
        for (std::uint32_t state = 7; state != 0 && state < 0xF0000000u; state += 0x0F0F0F0Fu) {
          landscape::RandSeed = state;
          cover(&land, 3, 2, z, normal);
          const int expected = cover.Draws->Always + (cover.Draws->OneMore && cover.Draws->OneMore(land, z, normal, state));
          EXPECT_EQ(DrawsBetween(state, landscape::RandSeed), expected)
              << "quality " << settings.Quality << " at " << z << ", normal y " << normal.y;
        }
  }
}

TEST_F(LandCover, SamplersReadTheirStrideAndWrap) {
  struct SamplerRow {
    TColorVector (*sampler)(int, int);
    int stride, blue;
    long double brighten;
  };
  const SamplerRow rows[] = {{app::SampleSea, 5, kSea, 0},          {app::SampleMoss, 1, kMoss, 0.2L},
                             {app::SampleEarthGrass, 1, kEarthGrass, 0.2L}, {app::SampleSnow, 1, kSnow, 0},
                             {app::SampleRock, 2, kRock, 0},        {app::SampleDarkSand, 1, kDarkSand, 0}};
  for (const SamplerRow& row : rows)
    for (int x : {0, 3, 9, 40})
      for (int y : {0, 4, 13}) {
        ExpectColour(row.sampler(x, y), Sample(row.stride * x % 7, row.stride * y % 5, row.blue, row.brighten),
                     "blue " + std::to_string(row.blue));
      }
  app::Images.Sea.reset();
  EXPECT_THROW(app::SampleSea(0, 0), std::runtime_error);
}

TEST(SchemeChoice, FollowsTheQualityWhenLandCoverIsOn) {
  struct Choice {
    int quality;
    landscape::tLandCoverRoutine expected;  // null: DefaultLandCover
  };
  const Choice choices[] = {{0, nullptr}, {1, &app::FlashyLandCover}, {2, &app::SlopesLandCover},
                            {3, &app::RealisticLandCover}, {7, nullptr}};
  for (const Choice& c : choices) {
    ShadedLandscape s(8);
    app::PanelSettings settings;
    settings.Depth = 3;
    settings.Quality = c.quality;
    app::LandCoverClassMap classes;
    app::CopyParameters(settings, s.land, &classes);
    if (c.expected) {
      EXPECT_EQ(s.land.LandCoverCallback.Code, c.expected);
      // The classifying schemes record into the class map; "Slopes" classifies nothing.
      EXPECT_EQ(s.land.LandCoverCallback.Object, c.expected == &app::SlopesLandCover ? nullptr : &classes);
    } else {
      EXPECT_EQ(s.land.LandCoverCallback.Object, &s.land);
    }
  }
}

// A folder holding the seven texture images as small JPEG files.
class ImageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("orvanta_shading_images_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    app::ReleaseTextureImages();
    std::filesystem::remove_all(folder_);
  }
  void Write(const char* file, int width) {
    platform::TBitmap24 image(width, 4);
    const std::vector<std::uint8_t> bytes = tools::EncodeJpeg(image, {});
    std::ofstream(folder_ / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path folder_;
};

TEST_F(ImageFolder, LoadsAllSevenImagesInTheirOwnReferences) {
  const char* files[] = {app::kMossFile,     app::kSeaFile,        app::kSnowFile,     app::kRockFile,
                         app::kDarkSandFile, app::kEarthGrassFile, app::kLightSandFile};
  for (int k = 0; k < 7; ++k) Write(files[k], 8 + k);
  app::LoadTextureImages({folder_.string()});
  ASSERT_TRUE(app::Images.Moss && app::Images.LightSand);
  EXPECT_EQ(app::Images.Moss->Width(), 8);
  EXPECT_EQ(app::Images.Sea->Width(), 9);
  EXPECT_EQ(app::Images.Snow->Width(), 10);
  EXPECT_EQ(app::Images.Rock->Width(), 11);
  EXPECT_EQ(app::Images.DarkSand->Width(), 12);
  EXPECT_EQ(app::Images.EarthGrass->Width(), 13);
  EXPECT_EQ(app::Images.LightSand->Width(), 14);
  app::ReleaseTextureImages();
  EXPECT_FALSE(app::Images.Moss || app::Images.Sea || app::Images.LightSand);
}

TEST_F(ImageFolder, AMissingImageReleasesThoseLoadedBeforeIt) {
  for (const char* file : {app::kMossFile, app::kSeaFile, app::kSnowFile}) Write(file, 8);
  try {
    app::LoadTextureImages({folder_.string()});
    FAIL() << "loading should fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(app::kRockFile), std::string::npos) << e.what();
  }
  EXPECT_FALSE(app::Images.Moss || app::Images.Sea || app::Images.Snow || app::Images.Rock);
}

}  // namespace
