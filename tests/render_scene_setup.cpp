#include "render_scene_setup.h"

#include <filesystem>

#include "app/core/land_cover_schemes.h"
#include "landscape/jpeg_loader.h"
#include "platform/gl/ground_height.h"

namespace render_test {

std::unique_ptr<BuiltLandscape> BuildLandscape(app::PanelSettings settings, const std::string& imagesFolder) {
  auto built = std::make_unique<BuiltLandscape>();
  built->renderer.MaterialLibrary = &built->library;
  built->renderer.SetTileSize(32);
  built->landscape = std::make_unique<landscape::tGLFractalHDS>();
  landscape::tGLFractalHDS& l = *built->landscape;
  l.SetTerrainRenderer(&built->renderer);
  l.Name = "Landscape";
  const bool realistic = settings.Quality == static_cast<int>(app::LandCoverQuality::Realistic);
  if (realistic && !std::filesystem::exists(std::filesystem::path(imagesFolder) / app::kMossFile))
    settings.Quality = static_cast<int>(app::LandCoverQuality::Basic);
  app::CopyParameters(settings, l, nullptr);
  if (!l.LandCover) {
    // As "Apply" does: one "Default" material from the default texture file.
    l.SetLandCoverCallback({});
    const std::filesystem::path file = std::filesystem::path(imagesFolder) / app::kEarthGrassFile;
    const auto image = std::filesystem::exists(file) ? landscape::LoadJpegBitmap(file.string())
                                                     : std::make_unique<platform::TBitmap24>(8, 8);
    platform::TGLLibMaterial& m = built->library.AddTextureMaterial("Default", *image);
    m.Material.Texture.MinFilter = platform::TGLMinFilter::miLinearMipmapLinear;
    m.Material.Texture.MagFilter = platform::TGLMagFilter::maLinear;
    m.Material.Texture.TextureMode = platform::TGLTextureMode::tmModulate;
    l.MaterialName = "Default";
  }
  built->renderer.SetHeightDataSource(nullptr);
  if (settings.Quality == static_cast<int>(app::LandCoverQuality::Realistic)) app::LoadTextureImages(imagesFolder);
  l.GenerateLandscape();
  app::ReleaseTextureImages();
  built->cameraAltitude = 10 * l.RendererScale().y;
  built->renderer.SetHeightDataSource(&l);
  return built;
}

void SetUpView(BuiltLandscape& built, platform::gl::OffscreenScene& scene, const ViewControls& controls) {
  landscape::tGLFractalHDS& l = *built.landscape;
  scene.TerrainRenderer = &built.renderer;
  const float c = static_cast<float>(controls.scale);
  scene.DummyCubeScale = {c, c, c};
  const float depth =
      static_cast<float>(l.MapSize * 1.4142L * controls.depthOfView / 10.0L * scene.DummyCubeScale.x);
  scene.Camera = {};
  scene.Camera.DepthOfView = depth;
  scene.Camera.FocalLength = static_cast<float>(controls.focalLength);
  scene.Fog.Enabled = controls.fog;
  scene.Fog.Start = static_cast<float>(controls.fogStart * static_cast<double>(depth) / 10.0);
  scene.Fog.End = static_cast<float>(1.2 * depth);
  built.renderer.QualityDistance = depth / 2;
  const platform::TGLCoordinates s = l.RendererScale();
  scene.Camera.Position = {-(s.x * l.MapSize) / 2, built.cameraAltitude, (s.z * l.MapSize) / 2};
  const float ground = platform::gl::InterpolatedGroundHeight(scene.Field(), &built.renderer, scene.DummyCubeScale,
                                                              scene.Camera.Position);
  scene.Camera.Position.y = (ground + built.cameraAltitude) * scene.DummyCubeScale.y;
}

}  // namespace render_test
