#pragma once
// Everything "Apply" does to the engine, written once for the window,
// orvanta-gen, the tests and the benchmarks: ready a new landscape from the
// panel settings, then build it with the seven texture images and say where the
// camera goes. What is the window's own (cursor, progress dialog, message
// boxes, reading the default picture, attaching the view) stays in the window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/build_turn.h"
#include "app/core/land_cover_classes.h"
#include "app/core/panel_controls.h"
#include "app/core/view_settings.h"
#include "landscape/memory_budget.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/bitmap24.h"
#include "platform/material_library.h"
#include "platform/terrain_renderer.h"

namespace app {

// The terrain renderer's tile side, in grid cells.
inline constexpr int kRendererTileSize = 32;

// The name every landscape is given; its tile materials are named after it.
inline constexpr const char* kLandscapeName = "Landscape";
// The material that covers every tile when land cover is off.
inline constexpr const char* kDefaultMaterialName = "Default";

// Refuses a build that the memory available now cannot hold, before anything
// of it is allocated: throws landscape::NotEnoughMemoryError ("Not enough
// memory for a landscape of depth N: about X GB needed, Y GB available") when
// the estimated peak of a build from settings exceeds it. shownInView counts
// what a 3D view adds (the tiles' graphics textures and the ground grid).
// replaced, when given, holds the settings of the landscape the build is to
// replace (shown alike), still held now: its memory counts as available, and
// the result says whether the build also fits while that landscape stays.
landscape::BuildRoom EnsureBuildFitsInMemory(const PanelSettings& settings, bool shownInView,
                                             const PanelSettings* replaced = nullptr);

// Gives the pixels of the "Default" material. Called only when land cover is
// off, at the moment the material is made, so that a picture that cannot be
// read stops the preparation after the parameters are copied. May throw.
using DefaultTextureSource = std::function<platform::TBitmap24()>;

// Readies a new landscape for its build: links it to renderer, names it
// "Landscape", copies the settings and, with land cover off, installs the
// default scheme, adds the "Default" material to the renderer's material
// library (trilinear minification, linear magnification, modulated, enabled,
// its pixels from defaultTexture) and makes every tile use it. Without a
// defaultTexture no material is added (nothing draws the tiles). With classes,
// the "Flashy" and "Realistic" schemes record each texel's splat layer there:
// classes is prepared for the whole texture when the build will classify, and
// cleared otherwise. Throws std::bad_alloc when the depth asks for more memory
// than there is, whatever defaultTexture throws, or std::runtime_error when the
// renderer has no material library for the "Default" material; the landscape
// is then linked but not ready. The caller holds the build turn
// (build_turn.h) until BuildLandscape has returned: this writes the
// program-wide land-cover thresholds.
void PrepareLandscape(landscape::tGLFractalHDS& landscape, platform::TGLTerrainRenderer& renderer,
                      const PanelSettings& settings, LandCoverClassMap* classes,
                      const DefaultTextureSource& defaultTexture);

// Whether a landscape's build classifies its texels (the "Flashy" and
// "Realistic" schemes with land cover on), so that it has splat layers.
bool SchemeClassifiesTexels(const landscape::tGLCustomRandomHDS& landscape);

// When a build loads the seven texture images.
enum class ImageLoading {
  EveryBuild,          // whatever the scheme, so a missing image fails every build, as in the window
  WhenTheSchemeReadsThem,  // only for the "Realistic" scheme, which samples them
  AlreadyLoaded,  // the caller has put its own pictures into app::Images; the build releases them
};

// Whether a build from settings loads the seven texture images, as `when`
// says: every build, or only with land cover on and the "Realistic" scheme,
// the one that samples them.
bool ReadsTextureImages(const PanelSettings& settings, ImageLoading when);

// Builds a prepared landscape: loads the seven texture images, each from the
// first of imageFolders that holds it ("" is the working folder), as `when`
// says, runs the whole pipeline, and releases the images on every path. Returns
// where the camera goes. Throws what loading an image or the pipeline throws
// (also what the yield hook throws, such as OperationCancelled); the landscape
// then holds what the pipeline had reached. The caller holds the build turn
// since before PrepareLandscape.
CameraPlacement BuildLandscape(landscape::tGLFractalHDS& landscape, const std::vector<std::string>& imageFolders,
                               ImageLoading when);

// What a build keeps for an export besides the heights and textures.
struct KeptForExport {
  bool ShadingMaps = false;       // the normal and light maps
  bool LandCoverClasses = false;  // each texel's splat layer
};

// A landscape with a renderer and material library of its own: what
// orvanta-gen, the tests and the benchmarks build, and what the window builds
// beside the landscape on screen ("Apply", the build worker), which it then
// hands over to the view (MoveIntoView). Its tile materials are named like
// those of the landscape it is to replace ("Landscape"), so the two never
// share a library until that one is gone; failed or cancelled, it is dropped
// whole and the landscape on screen has not been touched. The renderer serves
// tiles of kRendererTileSize, like the window's.
struct StandaloneLandscape {
  StandaloneLandscape();
  StandaloneLandscape(const StandaloneLandscape&) = delete;
  StandaloneLandscape& operator=(const StandaloneLandscape&) = delete;

  // What a build reads besides the settings.
  struct Sources {
    // The seven texture images' folder; empty: searched as TextureImageFolders() says.
    std::string ImagesFolder{};
    // When not empty, the folders searched for the images instead, in order
    // ("" is the working folder), as the window searches them.
    std::vector<std::string> ImageFolders{};
    ImageLoading Images = ImageLoading::WhenTheSchemeReadsThem;
    DefaultTextureSource DefaultTexture{};  // empty: no "Default" material
  };
  // Prepares and builds Landscape as "Apply" does, keeps what keep asks for
  // and the camera placement, and attaches the landscape to the renderer,
  // which then serves its tiles. Takes the program's build turn for the
  // length of the build. Call once. First refuses a build that the memory
  // cannot hold as a landscape of its own (EnsureBuildFitsInMemory, no view);
  // the window judges the builds it will show, view and replaced landscape
  // counted, before it starts them.
  void Build(const PanelSettings& settings, const Sources& sources, KeptForExport keep = {});
  // The same for a caller that holds the build turn already.
  void Build(const BuildTurn& turn, const PanelSettings& settings, const Sources& sources, KeptForExport keep = {});

  // Shows the built landscape in scene (an offscreen scene, say) as the window
  // shows a fresh build: the renderer drawn by the scene, the scene
  // scaled by scale on every axis (the isometric tile-scale trackbars), the view
  // settings of controls, and a fresh camera where the build placed it, at its
  // altitude over the ground as the first fly-over step sets it.
  // groundUnder(position) is the renderer's ground height under a scene position.
  template <SceneWithView Scene, class GroundHeight>
  void ShowIn(Scene& scene, const ViewControls& controls, int scale, GroundHeight groundUnder) {
    scene.TerrainRenderer = &Renderer;
    const float s = static_cast<float>(scale);
    scene.DummyCubeScale = {s, s, s};
    scene.Camera = {};
    ApplyViewSettings(ViewSettingsFor(controls, Landscape.MapSize, scene.DummyCubeScale.x), scene);
    scene.Camera.Position = Camera.Position;
    scene.Camera.Position.y =
        CameraHeightOverGround(groundUnder(scene.Camera.Position), Camera.Altitude, scene.DummyCubeScale.y);
  }

  platform::TGLMaterialLibrary Library;
  platform::TGLTerrainRenderer Renderer;
  LandCoverClassMap Classes;  // filled when the build keeps the classes and its scheme classifies

 private:
  friend std::unique_ptr<landscape::tGLFractalHDS> MoveIntoView(StandaloneLandscape& build,
                                                                platform::TGLTerrainRenderer& renderer);
  // Declared after the renderer and library: the landscape goes first, while
  // they live. Held apart so that MoveIntoView can hand it over.
  std::unique_ptr<landscape::tGLFractalHDS> landscape_ = std::make_unique<landscape::tGLFractalHDS>();

 public:
  // The landscape, until MoveIntoView hands it over.
  landscape::tGLFractalHDS& Landscape = *landscape_;
  CameraPlacement Camera;
};

// Hands a built landscape over to the view's renderer, the one way a landscape
// built beside the one on screen comes to be shown: its materials move into
// renderer's material library under their names (the landscape it replaces
// must be freed and its unused materials deleted first; a name still present,
// a material in use or a renderer without a library throws std::logic_error
// and hands nothing over), renderer takes the tile size, tiles per texture and
// scale the build gave its own renderer, and the landscape is linked to
// renderer and attached to it. Returns the landscape. build keeps its Classes
// and Camera; its Landscape must not be used afterwards: only its destruction
// follows.
std::unique_ptr<landscape::tGLFractalHDS> MoveIntoView(StandaloneLandscape& build,
                                                       platform::TGLTerrainRenderer& renderer);

}  // namespace app
