/*
 * Supplies three land-cover callbacks with the landscape's colour-callback signature, plus the
 * texture images that the realistic scheme samples. FlashyLandCover and RealisticLandCover share
 * Classify, which sorts each texel by its height above sea level and its slope, taken from the
 * normal's y, and then map each class to a flat colour or a tiled image sample. SlopesLandCover
 * colours by the normal alone. The images live in the global Images and are loaded by
 * LoadTextureImages before the realistic scheme runs; a missing image raises an error at its first
 * sample.
 */
#include "app/land_cover_schemes.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "landscape/jpeg_loader.h"
#include "landscape/land_cover_colours.h"
#include "landscape/random_generator.h"

namespace app {

// Classify reads Thresholds on every call, so a change applies to the next texel coloured.
LandCoverThresholds Thresholds;
TextureImages Images;

namespace {

using landscape::ConvertColor24;
using platform::TBitmap24;

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// The pixel (stride x, stride y), wrapped into the image, plus brighten on all
// four components.
TColorVector SampleImage(const std::unique_ptr<TBitmap24>& image, const char* file, int stride, int x, int y,
                         long double brighten) {
  // Sampling an unloaded image throws with the file name, and the error message names the texture
  // that was missing.
  if (!image || image->Empty())
    throw std::runtime_error(std::string("The texture image ") + file + " is not loaded");
  // The 64-bit widths keep stride * x from overflowing before the wrap.
  const std::int64_t w = image->Width(), h = image->Height();
  // Adding w after the first modulo maps negative positions into 0..w-1: with w = 256, stride 5
  // and x = -3, -15 becomes 241.
  const std::int64_t column = ((static_cast<std::int64_t>(stride) * x) % w + w) % w;
  const std::int64_t row = ((static_cast<std::int64_t>(stride) * y) % h + h) % h;
  TColorVector c = ConvertColor24(image->Pixel(static_cast<int>(column), static_cast<int>(row)), 1.0f);
  // The brightening is added to alpha as well as to the colour components.
  if (brighten != 0) {
    c.red = static_cast<float>(c.red + brighten);
    c.green = static_cast<float>(c.green + brighten);
    c.blue = static_cast<float>(c.blue + brighten);
    c.alpha = static_cast<float>(c.alpha + brighten);
  }
  return c;
}

// The classes of the shared elevation-and-slope classification.
enum class CoverClass { Sea, SteepBeach, FlatBeach, SteepSnow, Snow, GentleLand, SteepLand, OtherLand };

// The per-texel quantities of the classification; computing them draws the
// generator twice.
struct Classified {
  CoverClass Class;
  double Elevation;  // e
};

// e is the height relative to SeaLevel() * 128: z = 300 with a sea level of 2 gives e = 44.
Classified Classify(tGLBaseRandomHDS* sender, double z, const TVector4f& normal) {
  const double e = static_cast<double>(static_cast<long double>(z) -
                                       static_cast<long double>(sender->SeaLevel()) * 128.0L);
  // The arc cosine of the normal's y is the angle from vertical: a flat texel (y = 1) gives 0, and
  // 57.29578 turns radians into degrees.
  const float arc = static_cast<float>(std::acos(static_cast<long double>(normal.y)));
  const float s = arc * 57.29578f;
  // Both draws happen on every call, before the class is chosen, even for sea texels.
  const long double r1 = landscape::Random();
  // r1 * 10 - 5 shifts the slope; r1 = 0.5 leaves it unchanged.
  const float jitteredSlope = static_cast<float>(r1 * 10.0L + s - 5.0L);
  const long double r2 = landscape::Random();
  // The factor is 1 when r2 = 0.5, giving exactly e / 128.
  const float jitteredElevation =
      static_cast<float>(((r2 * 2.0L - 1.0L) * 0.001L + 1.0L) * static_cast<long double>(e) / 128.0L);

  const LandCoverThresholds& t = Thresholds;
  CoverClass c;
  // Any height at or below sea level is sea, whatever the slope.
  if (e <= 0) {
    c = CoverClass::Sea;
  } else if (static_cast<long double>(e) / 128.0L < t.BeachLimit) {
    c = jitteredSlope >= t.SteepSlope ? CoverClass::SteepBeach : CoverClass::FlatBeach;
  } else if (jitteredElevation >= t.SnowAltitude) {
    c = jitteredSlope >= t.SteepSlope ? CoverClass::SteepSnow : CoverClass::Snow;
  } else if (jitteredSlope < t.GentleSlope) {
    c = CoverClass::GentleLand;
  } else if (jitteredSlope >= t.SteepSlope) {
    c = CoverClass::SteepLand;
  } else {
    c = CoverClass::OtherLand;
  }
  return {c, e};
}

// The sea, lighter towards the shore: one height unit of depth fades the boost out.
TColorVector ShadeSea(TColorVector c, double e) {
  // Only depths in (-1, 0] get the boost: e = -0.5 gives depth 0.5, green +0.2 and blue +0.15.
  if (e > -1) {
    const long double depth = static_cast<long double>(e) + 1.0L;
    c.green = static_cast<float>(c.green + depth * 0.4L);
    c.blue = static_cast<float>(c.blue + depth * 0.3L);
  }
  return c;
}

void LoadInto(std::unique_ptr<TBitmap24>& image, const std::string& folder, const char* file) {
  // An empty folder loads the bare file name.
  image = landscape::LoadJpegBitmap(folder.empty() ? std::string(file) : folder + "/" + file);
}

}  // namespace

void LoadTextureImages(const std::string& folder) {
  // The old images are released first, so a failed load never leaves a mix of old and new images.
  ReleaseTextureImages();
  try {
    LoadInto(Images.Moss, folder, kMossFile);
    LoadInto(Images.Sea, folder, kSeaFile);
    LoadInto(Images.Snow, folder, kSnowFile);
    LoadInto(Images.Rock, folder, kRockFile);
    LoadInto(Images.DarkSand, folder, kDarkSandFile);
    LoadInto(Images.EarthGrass, folder, kEarthGrassFile);
    LoadInto(Images.LightSand, folder, kLightSandFile);
  } catch (...) {
    // On any failure every image is released before the error is rethrown.
    ReleaseTextureImages();
    throw;
  }
}

void ReleaseTextureImages() { Images = TextureImages{}; }

// The stride sets how many image pixels one texel step covers, so the sea image repeats every w /
// 5 texels.
TColorVector SampleSea(int x, int y) { return SampleImage(Images.Sea, kSeaFile, 5, x, y, 0); }
TColorVector SampleMoss(int x, int y) { return SampleImage(Images.Moss, kMossFile, 1, x, y, 0.2L); }
TColorVector SampleEarthGrass(int x, int y) {
  return SampleImage(Images.EarthGrass, kEarthGrassFile, 1, x, y, 0.2L);
}
TColorVector SampleSnow(int x, int y) { return SampleImage(Images.Snow, kSnowFile, 1, x, y, 0); }
TColorVector SampleRock(int x, int y) { return SampleImage(Images.Rock, kRockFile, 2, x, y, 0); }
TColorVector SampleDarkSand(int x, int y) { return SampleImage(Images.DarkSand, kDarkSandFile, 1, x, y, 0); }

TColorVector FlashyLandCover(void*, tGLBaseRandomHDS* sender, int, int, double z, TVector4f normal) {
  const Classified c = Classify(sender, z, normal);
  switch (c.Class) {
    case CoverClass::Sea: return ShadeSea({0, 0, 1, 1}, c.Elevation);
    case CoverClass::SteepBeach:
      return {static_cast<float>(165 / 255.0L), static_cast<float>(42 / 255.0L), static_cast<float>(42 / 255.0L), 1};
    case CoverClass::FlatBeach: return {1, 1, 0, 1};
    case CoverClass::SteepSnow: return {0, 0, 0, 1};
    case CoverClass::Snow: return {1, 1, 1, 1};
    case CoverClass::GentleLand:
      return {static_cast<float>(147 / 255.0L), static_cast<float>(219 / 255.0L), static_cast<float>(112 / 255.0L), 1};
    case CoverClass::SteepLand: return {0.75f, 0.75f, 0.75f, 1};
    case CoverClass::OtherLand: break;
  }
  // OtherLand leaves the switch and gets plain green.
  return {0, 1, 0, 1};
}

TColorVector SlopesLandCover(void*, tGLBaseRandomHDS*, int, int, double, TVector4f normal) {
  // The blue component carries a itself, up to pi for a flat normal, and alpha is 0.
  const float a = static_cast<float>(kPi * normal.y);
  return {static_cast<float>(std::cos(static_cast<long double>(a))),
          static_cast<float>(std::sin(static_cast<long double>(a))), a, 0};
}

TColorVector RealisticLandCover(void*, tGLBaseRandomHDS* sender, int x, int y, double z, TVector4f normal) {
  const Classified c = Classify(sender, z, normal);
  switch (c.Class) {
    case CoverClass::Sea: return ShadeSea(SampleSea(x, y), c.Elevation);
    case CoverClass::SteepBeach: return SampleDarkSand(x, y);
    case CoverClass::FlatBeach: return landscape::JitteredSand(x, y);
    // Steep snow and steep land both take rock here; only the flashy scheme tells them apart.
    case CoverClass::SteepSnow: return SampleRock(x, y);
    case CoverClass::Snow: return SampleSnow(x, y);
    case CoverClass::GentleLand: return SampleEarthGrass(x, y);
    case CoverClass::SteepLand: return SampleRock(x, y);
    case CoverClass::OtherLand: break;
  }
  // OtherLand leaves the switch and takes the brightened moss.
  return SampleMoss(x, y);
}

}  // namespace app
