#pragma once
// Landscapes for the renderer's tests, built through app/core as the window
// builds them and shown in an offscreen scene as the window shows them; what is
// only the tests' own is that they also run without the texture images.
#include <memory>
#include <string>

#include "app/core/landscape_build.h"
#include "app/core/view_settings.h"
#include "platform/gl/offscreen_scene.h"

namespace render_test {

using BuiltLandscape = app::StandaloneLandscape;

// Builds a landscape from the panel settings as "Apply" does. With land cover
// off, the "Default" material shows the default picture from imagesFolder, or
// a black stand-in where it is missing. "Realistic" land cover needs the
// texture images in imagesFolder; without them "Basic" is used instead.
std::unique_ptr<BuiltLandscape> BuildLandscape(app::PanelSettings settings, const std::string& imagesFolder);

// The "View" page's positions and the tile-scale trackbars' position.
struct ViewControls : app::ViewControls {
  int scale = app::kDefaultSceneScale;  // tbScaleX = tbScaleY = tbScaleZ
};

// Shows the landscape in the scene as after a build, with the view controls.
void SetUpView(BuiltLandscape& built, platform::gl::OffscreenScene& scene, const ViewControls& controls = {});

}  // namespace render_test
