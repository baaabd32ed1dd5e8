#pragma once
// How the "View" page and a built landscape set up the 3D view: the camera's
// depth of view and focal length, the fog, the terrain renderer's quality
// distance, where the camera stands after a build and how high it flies over
// the ground. Formed at extended precision and stored as singles, as the window
// does; the render tests and benchmarks use the same rules, so they measure the
// scene the window shows.
#include <cstdint>

#include "app/core/panel_controls.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/camera.h"

namespace app {

// The "View" page's control positions; each starts at its control's default.
struct ViewControls {
  int FocalLength = PanelControlNamed("tbFocalLength").Default;
  int DepthOfView = PanelControlNamed("tbDepthOfView").Default;
  bool Fog = PanelControlNamed("ckFog").Default != 0;
  int FogStart = PanelControlNamed("tbFogStart").Default;
};

// The tile-scale trackbars' default position, the scene scale a view starts with.
inline constexpr int kDefaultSceneScale = PanelControlNamed("tbScaleX").Default;

struct ViewSettings {
  float DepthOfView = 0;  // the camera's far plane, scene units
  float FocalLength = 0;
  bool Fog = false;
  float FogStart = 0, FogEnd = 0;  // scene units from the eye
  float QualityDistance = 0;       // the terrain renderer's full-detail distance
};

// The settings for a landscape of mapSize grid cells per side (0 without one)
// shown at the scene's X scale cubeScaleX. The depth of view covers the map's
// diagonal (1.4142, written out to four decimals) times the depth position in
// tenths; fog starts at the fog position's tenths of it and ends at 1.2 times
// it; full detail reaches half of it. Fog and quality read the depth of view as
// stored.
ViewSettings ViewSettingsFor(const ViewControls& controls, std::int32_t mapSize, float cubeScaleX);

// A scene the view settings act on: the window's viewer or an offscreen scene,
// anything with a camera, a fog and a terrain renderer.
template <class Scene>
concept SceneWithView = requires(Scene& scene) {
  scene.Camera.DepthOfView = 0.0f;
  scene.Camera.FocalLength = 0.0f;
  scene.Fog.Enabled = true;
  scene.Fog.Start = 0.0f;
  scene.Fog.End = 0.0f;
  scene.TerrainRenderer->QualityDistance = 0.0f;
};

// Gives scene the settings; its terrain renderer must be set.
template <SceneWithView Scene>
void ApplyViewSettings(const ViewSettings& settings, Scene& scene) {
  scene.Camera.DepthOfView = settings.DepthOfView;
  scene.Camera.FocalLength = settings.FocalLength;
  scene.Fog.Enabled = settings.Fog;
  scene.Fog.Start = settings.FogStart;
  scene.Fog.End = settings.FogEnd;
  scene.TerrainRenderer->QualityDistance = settings.QualityDistance;
}

// Where the camera stands after a build: over the middle of the landscape in
// scene coordinates of the renderer's own scale (the dummy cube's scale does
// not enter), at its flying altitude, 10 height units scaled by the renderer's
// Y scale.
struct CameraPlacement {
  platform::TVector3f Position;
  float Altitude = 0;  // height above the ground, in landscape height units
};
// Expects a built landscape linked to its renderer.
CameraPlacement CameraAfterBuild(const landscape::tGLCustomRandomHDS& landscape);

// Where a camera at scene position p over a map of oldMapSize cells comes to
// stand over the same point of the map when the landscape is replaced by one
// of newMapSize cells (a preview by its full build): x and z scaled by
// newMapSize / oldMapSize (the same point modulo the period of a cyclic
// map), y kept for the next fly-over step to set. Expects sizes above 0.
platform::TVector3f SameMapPoint(const platform::TVector3f& p, int oldMapSize, int newMapSize);

// The camera's scene height when it flies altitude height units over ground
// (the renderer's ground height under it) in a scene of Y scale cubeScaleY.
float CameraHeightOverGround(float ground, float altitude, float cubeScaleY);

}  // namespace app
