#pragma once
// The copy of the parameter panel's settings into a new landscape, shared by the
// window's "Apply" and the headless generator so that equal settings give
// identical landscapes. Free of Qt.
#include <cstdint>

#include "landscape/rzGLRandomHDS.h"

namespace app {

enum class LandCoverQuality { Basic = 0, Flashy = 1, Slopes = 2, Realistic = 3 };

// Control positions of the panel, with the designed defaults.
struct PanelSettings {
  // Topography
  int Depth = 7;            // seDepth 3..25
  std::int32_t Seed = 4;    // seSeed, any integer
  int Roughness = 4;        // tbRoughness 0..10
  int Amplitude = 60;       // tbAmplitude 1..200
  bool Sea = true;          // ckSea
  int SeaLevel = 3;         // tbSeaLevel 0..10
  int Transparency = 5;     // tbTransparency 0..10
  bool Cyclic = true;       // ckCyclic
  // Erosion
  bool SeaErosion = true;   // ckSeaErosion
  int BeachHeight = 2;      // tbBeachHeight 1..10
  bool RainErosion = true;  // ckRainErosion
  int ErosionRate = 2;      // tbErosionRate 0..10
  int DepositionRate = 2;   // tbDepositionRate 0..10
  bool LifeErosion = true;  // ckLifeErosion
  int Robustness = 0;       // tbRobustness -2..5
  bool Stepped = false;     // ckStepped
  int StepCount = 10;       // seStepCount 3..100
  // Lighting
  bool Lighting = true;     // ckLighting
  bool Shadows = true;      // ckShadows
  int SunHeight = 3;        // tbSunHeight 0..10
  int Ambient = 5;          // tbAmbient 0..10
  // Texture
  bool LandCover = true;    // ckTexture
  int TextureScale = 2;     // tbTextureScale 0..4
  int Snow = 9;             // tbSnow 0..10
  int Steep = 55;           // tbSteep 0..90
  int Quality = static_cast<int>(LandCoverQuality::Realistic);  // rgTextureQuality item
};

// Sets the new landscape's parameters and the program-wide land-cover thresholds
// from the settings, in the panel's fixed order (later steps read values that
// earlier ones stored). The landscape must already be linked to its renderer, so
// that setting the depth tiles the renderer. schemeObject is the object the
// window's schemes are bound to. Step 29 (the scheme) runs only with land cover
// on; with it off the caller installs the "Default" material itself.
void CopyParameters(const PanelSettings& settings, landscape::tGLFractalHDS& landscape, void* schemeObject);

}  // namespace app
