/*
 * Builds test landscapes through the app's standalone landscape and shows them in an offscreen
 * scene. BuildLandscape works on its own copy of the panel settings, lowers "Realistic" land cover
 * to "Basic" when the moss image is absent, and hands the build a default-texture loader that
 * falls back to an 8 by 8 bitmap when the default texture file is missing. SetUpView comes after a
 * build and gives the scene a ground-height function that reads the scene's own field.
 */
#include "render_scene_setup.h"

#include <filesystem>
#include <utility>

#include "app/core/texture_file_names.h"
#include "landscape/jpeg_loader.h"
#include "platform/gl/ground_height.h"

namespace render_test {

std::unique_ptr<BuiltLandscape> BuildLandscape(app::PanelSettings settings, const std::string& imagesFolder) {
  const std::filesystem::path folder(imagesFolder);
  // The moss file alone decides whether the images are present; the settings are a copy, so the
  // caller's Quality is left as it was.
  if (settings.Quality == static_cast<int>(app::LandCoverQuality::Realistic) &&
      !std::filesystem::exists(folder / app::kMossFile))
    settings.Quality = static_cast<int>(app::LandCoverQuality::Basic);
  auto built = std::make_unique<BuiltLandscape>();
  built->Build(settings, {.ImagesFolder = imagesFolder,
                          .Images = app::ImageLoading::WhenTheSchemeReadsThem,
                          .DefaultTexture = [folder] {
                            const std::filesystem::path file = folder / app::kDefaultTextureFile;
                            if (!std::filesystem::exists(file)) return platform::TBitmap24(8, 8);
                            return std::move(*landscape::LoadJpegBitmap(file.string()));
                          }});
  return built;
}

void SetUpView(BuiltLandscape& built, platform::gl::OffscreenScene& scene, const ViewControls& controls) {
  // The height function captures scene and built by reference, so both must outlive every call
  // made to it.
  built.ShowIn(scene, controls, controls.scale, [&](const platform::TVector3f& position) {
    return platform::gl::InterpolatedGroundHeight(scene.Field(), &built.Renderer, scene.DummyCubeScale, position);
  });
}

}  // namespace render_test
