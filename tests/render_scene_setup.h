#pragma once
// A landscape built the way the window builds it, and the camera and view
// settings the window gives it, for the renderer's tests, benchmark and
// screenshots.
#include <memory>
#include <string>

#include "app/core/parameter_copy.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/gl/offscreen_scene.h"
#include "platform/material_library.h"
#include "platform/terrain_renderer.h"

namespace render_test {

struct BuiltLandscape {
  platform::TGLMaterialLibrary library;
  platform::TGLTerrainRenderer renderer;
  std::unique_ptr<landscape::tGLFractalHDS> landscape;
  float cameraAltitude = 0;
};

// Builds a landscape from the panel settings (as "Apply" does, landscape named
// "Landscape", renderer tile size 32; with land cover off, a "Default" material
// from the default texture file). "Realistic" land cover needs the texture
// images in imagesFolder; without them "Basic" is used instead.
std::unique_ptr<BuiltLandscape> BuildLandscape(app::PanelSettings settings, const std::string& imagesFolder);

// The "View" page's control positions.
struct ViewControls {
  int focalLength = 50;
  int depthOfView = 15;
  int fogStart = 5;
  bool fog = true;
  int scale = 4;  // tbScaleX = tbScaleY = tbScaleZ
};

// Attaches the landscape to the scene, applies the view controls (depth of view
// n x 1.4142 x position / 10 x scale, fog from it, quality distance half of it),
// places the camera over the landscape as after a build and sets its height
// above the ground as the first fly-over step does.
void SetUpView(BuiltLandscape& built, platform::gl::OffscreenScene& scene, const ViewControls& controls = {});

}  // namespace render_test
