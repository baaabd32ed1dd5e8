#pragma once
// Draws one frame of the scene into the bound framebuffer: the background, then
// the terrain renderer's ground seen through the camera, under the fog, without
// lighting. Shared by the scene viewer and the offscreen renderer. Create,
// use and destroy it with an OpenGL 3.3 core context current.
#include <QOpenGLFunctions_3_3_Core>
#include <memory>
#include <string>

#include "platform/gl/frame_plan.h"
#include "platform/gl/map_overlay_drawer.h"
#include "platform/gl/scene_state.h"
#include "platform/gl/terrain_drawer.h"
#include "platform/gl/terrain_field.h"

namespace platform::gl {

class SceneRenderer {
 public:
  // Throws std::runtime_error when the current context offers no OpenGL 3.3
  // core functions or the terrain shaders do not build.
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws one frame of width x height pixels, reading the ground through field
  // (brought up to date with the scene's terrain renderer first): plans it,
  // then has the drawer draw the plan; then the overview map over it. Never throws:
  // a failure (a tile that cannot be prepared, a ground beyond the graphics
  // limits) leaves the background on show and is kept in LastError().
  TerrainDrawStats Render(const SceneState& scene, TerrainField& field, int width, int height);
  // The last failure, or the field's complaint about tiles it left out; empty when all went well.
  const std::string& LastError() const { return error_; }
  // What the last frame planned to draw (no pieces when it drew no ground).
  const FramePlan& LastPlan() const { return plan_; }

 private:
  void Clear(const TColorVector& background);
  QOpenGLFunctions_3_3_Core* gl_ = nullptr;
  // The ground, then the overview map.
  TerrainDrawStats RenderGround(const SceneState& scene, TerrainField& field, int width, int height);
  std::unique_ptr<TerrainDrawer> drawer_;
  std::unique_ptr<MapOverlayDrawer> overlay_;
  FramePlan plan_;  // reused from frame to frame
  std::string error_;
};

}  // namespace platform::gl
