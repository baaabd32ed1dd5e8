/*
 * Readies and builds a landscape from the panel's settings, and keeps one built away from the
 * window until it is moved into a view. The order is memory check, then PrepareLandscape, then
 * BuildLandscape, and only after that the renderer takes the landscape as its height source.
 * PrepareLandscape links the renderer, copies the parameters and sizes the class map.
 * BuildLandscape keeps the texture images loaded only for the length of GenerateLandscape.
 * MoveIntoView hands the materials, the tiling and the landscape itself to another renderer.
 */
#include "app/core/landscape_build.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "app/core/land_cover_schemes.h"
#include "app/core/parameter_copy.h"
#include "app/core/texture_image_search.h"
#include "landscape/memory_budget.h"

namespace app {

namespace {

// Every tile shows the one "Default" picture, smoothly filtered and lit by the
// renderer's material colour.
void AddDefaultMaterial(platform::TGLTerrainRenderer& renderer, platform::TBitmap24 image) {
  // Without a library there is nowhere to put the picture, so the build stops here with an error.
  platform::TGLMaterialLibrary* library = renderer.MaterialLibrary;
  if (!library) throw std::runtime_error("No material library");
  platform::TGLLibMaterial& material = library->AddTextureMaterial(kDefaultMaterialName, std::move(image));
  platform::TGLTexture& texture = material.Material.Texture;
  texture.MinFilter = platform::TGLMinFilter::miLinearMipmapLinear;
  texture.MagFilter = platform::TGLMagFilter::maLinear;
  texture.TextureMode = platform::TGLTextureMode::tmModulate;
  texture.Disabled = false;
}

// Holds the seven texture images for the length of a build and releases them
// on every path.
class TextureImagesLoaded {
 public:
  // Takes over the images already loaded.
  TextureImagesLoaded() = default;
  // If loading fails, this object never exists and its destructor does not run; LoadTextureImages
  // has already released what it loaded.
  explicit TextureImagesLoaded(const std::vector<std::string>& folders) { LoadTextureImages(folders); }
  // Runs on every exit from the build scope, including an exception thrown by GenerateLandscape.
  ~TextureImagesLoaded() { ReleaseTextureImages(); }
  TextureImagesLoaded(const TextureImagesLoaded&) = delete;
  TextureImagesLoaded& operator=(const TextureImagesLoaded&) = delete;
};

bool SchemeReadsImages(const landscape::tGLFractalHDS& l) {
  // Only "Realistic" samples the images; "Flashy" paints fixed colours and "Slopes" a colour
  // computed from the slope.
  return l.LandCover && l.LandCoverCallback.Code == &RealisticLandCover;
}

}  // namespace

bool SchemeClassifiesTexels(const landscape::tGLCustomRandomHDS& l) {
  // These two record a splat layer per texel; "Slopes" records none.
  return l.LandCover && (l.LandCoverCallback.Code == &FlashyLandCover || l.LandCoverCallback.Code == &RealisticLandCover);
}

namespace {

landscape::BuildMemoryShape ShapeOf(const PanelSettings& settings, bool shownInView) {
  return {.Depth = settings.Depth,
          .TextureScale = TextureScaleAt(settings.TextureScale),
          .LandCover = settings.LandCover,
          .View = shownInView,
          .Drainage = settings.RiverErosion > 0 || settings.Rivers,
          .SlopeLimit = settings.SlopeLimit > 0};
}

}  // namespace

landscape::BuildRoom EnsureBuildFitsInMemory(const PanelSettings& settings, bool shownInView,
                                             const PanelSettings* replaced) {
  // With no replaced build, a default shape is made but a null pointer is passed.
  const landscape::BuildMemoryShape replacedShape = replaced ? ShapeOf(*replaced, shownInView) : landscape::BuildMemoryShape{};
  return landscape::EnsureReplacementFits(ShapeOf(settings, shownInView), replaced ? &replacedShape : nullptr,
                                          landscape::AvailableMemoryBytes());
}

bool ReadsTextureImages(const PanelSettings& settings, ImageLoading when) {
  // EveryBuild loads whatever the scheme; otherwise only "Realistic" land cover reads images.
  return when == ImageLoading::EveryBuild ||
         (settings.LandCover && settings.Quality == static_cast<int>(LandCoverQuality::Realistic));
}

void PrepareLandscape(landscape::tGLFractalHDS& landscape, platform::TGLTerrainRenderer& renderer,
                      const PanelSettings& settings, LandCoverClassMap* classes,
                      const DefaultTextureSource& defaultTexture) {
  // Linked first: setting the depth in the parameter copy tiles the renderer.
  landscape.SetTerrainRenderer(&renderer);
  landscape.Name = kLandscapeName;
  if (classes) classes->Clear();  // nothing of an earlier build is taken for this one's
  CopyParameters(settings, landscape, classes);
  // Sized to the texture side only for a scheme that records; otherwise the map stays empty after
  // the Clear above.
  if (classes && SchemeClassifiesTexels(landscape)) classes->Prepare(landscape.TextureSide());
  if (!landscape.LandCover) {
    landscape.SetLandCoverCallback({});
    // The material name is set even when there is no default texture to add.
    if (defaultTexture) AddDefaultMaterial(renderer, defaultTexture());
    landscape.MaterialName = kDefaultMaterialName;
  }
}

CameraPlacement BuildLandscape(landscape::tGLFractalHDS& landscape, const std::vector<std::string>& imageFolders,
                               ImageLoading when) {
  {
    // The inner scope releases the images before the camera is computed.
    std::optional<TextureImagesLoaded> images;
    if (when == ImageLoading::AlreadyLoaded) {
      // AlreadyLoaded adopts images the caller loaded, and releases them when the scope ends.
      images.emplace();
    } else if (when == ImageLoading::EveryBuild || SchemeReadsImages(landscape)) {
      images.emplace(imageFolders);
    }
    landscape.GenerateLandscape();
  }
  return CameraAfterBuild(landscape);
}

StandaloneLandscape::StandaloneLandscape() {
  Renderer.MaterialLibrary = &Library;
  Renderer.SetTileSize(kRendererTileSize);
}

void StandaloneLandscape::Build(const PanelSettings& settings, const Sources& sources, KeptForExport keep) {
  // The turn is held for the whole build, guarding the program-wide thresholds and images.
  const BuildTurn turn;
  Build(turn, settings, sources, keep);
}

void StandaloneLandscape::Build(const BuildTurn& /*turn*/, const PanelSettings& settings, const Sources& sources,
                                KeptForExport keep) {
  // The room it returns is not kept; the call comes before the landscape is touched.
  EnsureBuildFitsInMemory(settings, /*shownInView=*/false);
  Landscape.KeepShadingMaps = keep.ShadingMaps;
  PrepareLandscape(Landscape, Renderer, settings, keep.LandCoverClasses ? &Classes : nullptr, sources.DefaultTexture);
  // An explicit folder list wins; otherwise the folders are derived from the images folder.
  const std::vector<std::string> folders =
      sources.ImageFolders.empty() ? TextureImageFoldersFor(sources.ImagesFolder) : sources.ImageFolders;
  Camera = BuildLandscape(Landscape, folders, sources.Images);
  Renderer.SetHeightDataSource(&Landscape);
}

std::unique_ptr<landscape::tGLFractalHDS> MoveIntoView(StandaloneLandscape& build,
                                                       platform::TGLTerrainRenderer& renderer) {
  // A second hand-over is refused because landscape_ is empty after the first.
  if (!build.landscape_) throw std::logic_error("The landscape has been handed over already");
  if (!renderer.MaterialLibrary) throw std::logic_error("No material library");
  // The materials first: the only step that may refuse, moving nothing.
  renderer.MaterialLibrary->MoveMaterialsFrom(build.Library);
  // Detached from the standalone renderer before the landscape links to the new one.
  build.Renderer.SetHeightDataSource(nullptr);
  renderer.SetTileSize(build.Renderer.TileSize());
  renderer.TilesPerTexture = build.Renderer.TilesPerTexture;
  renderer.Scale = build.Renderer.Scale;
  std::unique_ptr<landscape::tGLFractalHDS> landscape = std::move(build.landscape_);
  landscape->SetTerrainRenderer(&renderer);
  // Linking gives the renderer the landscape's bounds; a cyclic landscape
  // repeats without them, as its parameter copy had said to its own renderer.
  landscape->SetCyclic(landscape->Cyclic());
  return landscape;
}

}  // namespace app
