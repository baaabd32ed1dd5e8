#pragma once
// The window's land-cover schemes ("Flashy", "Slopes", "Realistic"), the image
// samplers they read and the program-wide thresholds and texture images. Free
// of Qt so that the headless generator paints exactly what the window paints.
#include <memory>
#include <string>
#include <vector>

#include "app/core/land_cover_classes.h"
#include "app/core/texture_file_names.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/bitmap24.h"

namespace app {

using landscape::tGLBaseRandomHDS;
using platform::TColorVector;
using platform::TVector4f;

// The thresholds and the images below are program-wide and guarded by the
// program's build turn (build_turn.h): PrepareLandscape writes the thresholds
// and BuildLandscape loads, reads and releases the images, both only while the
// caller holds the turn, so a build on the window's thread and one on the build
// worker never see each other's. Nothing reads them outside a build.

// Program-wide thresholds, written by every landscape preparation before its build.
struct LandCoverThresholds {
  float BeachLimit = 0;    // SeaLevel units
  float SnowAltitude = 0;  // SeaLevel units
  float GentleSlope = 0;   // degrees
  float SteepSlope = 0;    // degrees
};
extern LandCoverThresholds Thresholds;

// The seven texture images, as a build reads them; loaded only while a build
// runs. The decoded pictures behind them are kept between builds
// (landscape/jpeg_cache.h), so the next build of unchanged files decodes
// nothing; nothing changes a picture once it is loaded.
struct TextureImages {
  std::shared_ptr<const platform::TBitmap24> Moss, Sea, Snow, Rock, DarkSand, EarthGrass, LightSand;
};
extern TextureImages Images;

// Loads all seven images, in order, each from the first of folders that holds
// it ("" is the working folder; see texture_image_search.h). On failure the
// images loaded so far are released and the error propagates.
void LoadTextureImages(const std::vector<std::string>& folders);
// Releases whichever images are loaded.
void ReleaseTextureImages();

// Scheme routines with the land-cover event's signature. "Flashy" and
// "Realistic" are bound to a LandCoverClassMap (or to nothing), in which they
// record the splat layer of each texel they classify; "Slopes" classifies
// nothing and ignores its object. Safe to call from two threads at once for
// different texels while the thresholds and images stay as they are.
TColorVector FlashyLandCover(void* classes, tGLBaseRandomHDS* sender, int x, int y, double z, TVector4f normal);
TColorVector SlopesLandCover(void* object, tGLBaseRandomHDS* sender, int x, int y, double z, TVector4f normal);
TColorVector RealisticLandCover(void* classes, tGLBaseRandomHDS* sender, int x, int y, double z, TVector4f normal);

// What each routine draws from the shared generator per texel: "Flashy" two,
// "Slopes" none, "Realistic" two and a third on flat beach. Installed with the
// routine, they let texture creation paint on both cores.
extern const landscape::tLandCoverDraws kFlashyDraws;
extern const landscape::tLandCoverDraws kSlopesDraws;
extern const landscape::tLandCoverDraws kRealisticDraws;

// Samplers: pixel (k x mod width, k y mod height) of their image with stride k,
// converted with alpha 1, plus their brightening constant.
TColorVector SampleSea(int x, int y);
TColorVector SampleMoss(int x, int y);
TColorVector SampleEarthGrass(int x, int y);
TColorVector SampleSnow(int x, int y);
TColorVector SampleRock(int x, int y);
TColorVector SampleDarkSand(int x, int y);

}  // namespace app
