#include "app/core/parameter_copy.h"

#include <cmath>

#include "app/core/land_cover_schemes.h"

namespace app {

void CopyParameters(const PanelSettings& s, landscape::tGLFractalHDS& l, void* schemeObject) {
  // Arithmetic in at least double precision; each result stored in its target's width.
  l.SetDepth(s.Depth);                                                            // 1
  l.SetCyclic(s.Cyclic);                                                          // 2
  l.Seed = s.Seed;                                                                // 3
  l.SetAmplitude(s.Amplitude);                                                    // 4
  l.SetRoughness(static_cast<float>(s.Roughness / 10.0L));                        // 5
  l.Sea = s.Sea;                                                                  // 6
  l.SetSeaLevel(static_cast<float>((s.SeaLevel - 5) / 10.0L * l.Amplitude()));    // 7
  if (!l.Cyclic()) l.SetSeaLevel(static_cast<float>(2.0L * l.SeaLevel()));        // 8
  l.SetSeaTransparency(
      static_cast<float>((l.SeaLevel() + l.Amplitude() / 2.0L) * s.Transparency / 10.0L));  // 9
  l.RainErosion = s.RainErosion;                                                  // 10
  l.ErosionRate = static_cast<float>(s.ErosionRate / 10.0L);                      // 11
  l.DepositionRate = static_cast<float>(s.DepositionRate / 10.0L);                // 12
  l.SeaErosion = s.SeaErosion;                                                    // 13
  l.BeachHeight = static_cast<float>(s.BeachHeight / 100.0L * l.Amplitude());     // 14
  l.LifeErosion = s.LifeErosion;                                                  // 15
  l.Robustness = static_cast<float>(std::pow(10.0L, s.Robustness));               // 16
  l.Stepped = s.Stepped;                                                          // 17
  l.StepCount = s.StepCount;                                                      // 18
  l.AmbientLight = static_cast<float>(s.Ambient / 10.0L);                         // 19
  const long double p = s.SunHeight / 10.0L;                                      // 20
  l.SetLightDirection({static_cast<float>(-p), static_cast<float>(-std::sqrt(1.0L - p * p)),
                       static_cast<float>(-p), 0.0f});
  l.Lighting = s.Lighting;                                                        // 21
  l.Shadows = s.Shadows;                                                          // 22
  Thresholds.BeachLimit = static_cast<float>(1.2L * l.BeachHeight);               // 23
  Thresholds.SnowAltitude = static_cast<float>(s.Snow / 10.0L * l.Amplitude() / 2.0L);  // 24
  Thresholds.GentleSlope = 5;                                                     // 25
  Thresholds.SteepSlope = static_cast<float>(s.Steep);                            // 26
  l.LandCover = s.LandCover;                                                      // 27
  l.TextureScale = static_cast<std::int32_t>(std::nearbyint(std::pow(2.0L, s.TextureScale)));  // 28
  if (l.LandCover) {                                                              // 29
    switch (s.Quality) {
      case static_cast<int>(LandCoverQuality::Basic): l.SetLandCoverCallback({}); break;
      case static_cast<int>(LandCoverQuality::Flashy): l.SetLandCoverCallback({&FlashyLandCover, schemeObject}); break;
      case static_cast<int>(LandCoverQuality::Slopes): l.SetLandCoverCallback({&SlopesLandCover, schemeObject}); break;
      case static_cast<int>(LandCoverQuality::Realistic):
        l.SetLandCoverCallback({&RealisticLandCover, schemeObject});
        break;
      default: break;  // the fresh landscape keeps DefaultLandCover
    }
  }
}

}  // namespace app
