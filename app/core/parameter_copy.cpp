#include "app/core/parameter_copy.h"

#include <cmath>

#include "app/core/land_cover_schemes.h"

namespace app {

namespace {

// Positions count in tenths of the parameter's unit.
long double Tenths(int position) { return position / 10.0L; }

// The sun moves on the diagonal of the x-z plane: position 0 stands overhead,
// 10 on the horizon; the engine scales the vector to unit length.
platform::TVector4f SunDirection(int position) {
  const long double p = Tenths(position);
  return {static_cast<float>(-p), static_cast<float>(-std::sqrt(1.0L - p * p)), static_cast<float>(-p), 0.0f};
}

// The window's scheme for a quality; an item the group does not hold keeps the
// fresh landscape's default scheme.
void InstallScheme(landscape::tGLFractalHDS& l, int quality, LandCoverClassMap* classes) {
  switch (static_cast<LandCoverQuality>(quality)) {
    case LandCoverQuality::Basic: l.SetLandCoverCallback({}); break;
    case LandCoverQuality::Flashy: l.SetLandCoverCallback({&FlashyLandCover, classes, &kFlashyDraws}); break;
    case LandCoverQuality::Slopes: l.SetLandCoverCallback({&SlopesLandCover, nullptr, &kSlopesDraws}); break;
    case LandCoverQuality::Realistic: l.SetLandCoverCallback({&RealisticLandCover, classes, &kRealisticDraws}); break;
    default: break;
  }
}

}  // namespace

void CopyParameters(const PanelSettings& s, landscape::tGLFractalHDS& l, LandCoverClassMap* classes) {
  // Topography. The depth comes first: it sizes the maps and tiles the renderer.
  l.SetDepth(s.Depth);
  l.SetCyclic(s.Cyclic);
  l.Seed = s.Seed;
  l.SetAmplitude(s.Amplitude);
  l.SetRoughness(static_cast<float>(Tenths(s.Roughness)));
  l.Sea = s.Sea;
  // The sea level is a share of the amplitude around the middle position 5. On
  // a bounded landscape it counts twice; the doubling reads the stored single
  // back, so it doubles the rounded value.
  l.SetSeaLevel(static_cast<float>((s.SeaLevel - 5) / 10.0L * l.Amplitude()));
  if (!l.Cyclic()) l.SetSeaLevel(static_cast<float>(2.0L * l.SeaLevel()));
  // Transparency is a share of the water depth between the sea surface and the
  // middle of the amplitude, so it reads the sea level as stored.
  l.SetSeaTransparency(static_cast<float>((l.SeaLevel() + l.Amplitude() / 2.0L) * s.Transparency / 10.0L));

  // Erosion
  l.RainErosion = s.RainErosion;
  l.ErosionRate = static_cast<float>(Tenths(s.ErosionRate));
  l.DepositionRate = static_cast<float>(Tenths(s.DepositionRate));
  l.SeaErosion = s.SeaErosion;
  l.BeachHeight = static_cast<float>(s.BeachHeight / 100.0L * l.Amplitude());
  l.LifeErosion = s.LifeErosion;
  l.Robustness = static_cast<float>(std::pow(10.0L, s.Robustness));
  l.Stepped = s.Stepped;
  l.StepCount = s.StepCount;

  // Landforms
  l.IslandBand = static_cast<float>(s.Island * 0.05L);
  l.RiverErodibility = RiverErodibilityAt(s.RiverErosion);
  l.RiverErosionSteps = RiverErosionStepsAt(s.ErosionAge);
  l.TalusAngle = TalusAngleAt(s.SlopeLimit);

  // Lighting
  l.AmbientLight = static_cast<float>(Tenths(s.Ambient));
  l.SetLightDirection(SunDirection(s.SunHeight));
  l.Lighting = s.Lighting;
  l.Shadows = s.Shadows;

  // The land-cover schemes' thresholds are program-wide and hold until the
  // next copy: beaches reach 1.2 times the beach height that sea erosion
  // shapes, the snow line is a share (in tenths) of half the amplitude, slopes
  // under 5 degrees count as gentle.
  Thresholds.BeachLimit = static_cast<float>(1.2L * l.BeachHeight);
  Thresholds.SnowAltitude = static_cast<float>(s.Snow / 10.0L * l.Amplitude() / 2.0L);
  Thresholds.GentleSlope = 5;
  Thresholds.SteepSlope = static_cast<float>(s.Steep);

  // Texture
  l.LandCover = s.LandCover;
  l.TextureScale = TextureScaleAt(s.TextureScale);
  if (l.LandCover) InstallScheme(l, s.Quality, classes);
  l.Rivers = s.Rivers;
  l.RiverSourceShare = RiverSourceShareAt(s.RiverSize);
}

float RiverErodibilityAt(int position) {
  if (position <= 0) return 0.0f;
  return static_cast<float>(kRiverErodibilityAtOne * std::pow(2.0L, (position - 1) / 2.0L));
}

std::int32_t RiverErosionStepsAt(int age) { return 2 + age; }

float TalusAngleAt(int position) { return position > 0 ? static_cast<float>(60 - 4 * position) : 0.0f; }

float RiverSourceShareAt(int position) { return static_cast<float>(std::pow(10.0L, -1.5L - 0.2L * position)); }

std::int32_t TextureScaleAt(int position) {
  return static_cast<std::int32_t>(std::nearbyint(std::pow(2.0L, position)));
}

}  // namespace app
