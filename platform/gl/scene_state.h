#pragma once
// What the 3D view shows besides the ground: the scene's fog and background,
// and the scene set-up one frame is drawn from.
#include "platform/camera.h"
#include "platform/gl/map_overlay.h"
#include "platform/terrain_renderer.h"
#include "platform/vector_geometry.h"

namespace platform::gl {

struct TGLFog {
  bool Enabled = true;
  TColorVector Color{0.694f, 0.878f, 0.988f, 1.0f};
  float Start = 400;
  float End = 1200;  // distance measured radially from the eye; linear in between
};

// clSkyBlue: red 166, green 202, blue 240 of 255.
inline constexpr TColorVector kSkyBlue{166 / 255.0f, 202 / 255.0f, 240 / 255.0f, 1.0f};

// One frame's scene: the camera, the fog, the background, the dummy cube's scale
// (the landscape's scale in the scene), the terrain renderer drawn as the
// cube's child (may be null: only the background is drawn) and the overview
// map drawn over it all (may be null: none).
struct SceneState {
  const TGLCamera* camera = nullptr;
  const TGLFog* fog = nullptr;
  TColorVector background = kSkyBlue;
  TGLCoordinates cubeScale;
  TGLTerrainRenderer* terrain = nullptr;
  const MapOverlay* overlay = nullptr;
  bool lod = true;       // false: every node at full detail (for comparisons)
  bool farField = true;  // false: the tiles' own looks all the way (for comparisons)
  bool hidden = true;    // false: ground hidden behind nearer ground is drawn too (for comparisons)
};

// The scene state of a view (the window's or an offscreen one): its camera,
// fog, background, dummy-cube scale, terrain renderer and overview map, the
// comparison switches at their defaults.
template <class View>
SceneState SceneStateOf(const View& view) {
  SceneState scene;
  scene.camera = &view.Camera;
  scene.fog = &view.Fog;
  scene.background = view.BackgroundColor;
  scene.cubeScale = view.DummyCubeScale;
  scene.terrain = view.TerrainRenderer;
  scene.overlay = &view.Overlay;
  return scene;
}

}  // namespace platform::gl
