/*
 * Draws a frame in two stages. RenderGround clears the target, refreshes the field from the
 * terrain renderer, builds the view and terrain frame, plans the pieces into plan_ and hands that
 * plan to the TerrainDrawer. Render then draws the overview map on top. Failures in either stage
 * are caught and stored in error_, which RenderGround resets each frame, so LastError describes
 * the latest Render only.
 */
#include "platform/gl/scene_renderer.h"

#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <exception>
#include <stdexcept>

#include "platform/gl/terrain_frame.h"
#include "platform/gl/view_setup.h"

namespace platform::gl {

// A context must be current here: the function table and both drawers are tied to it, and a drawer
// that fails to build throws out of this constructor.
SceneRenderer::SceneRenderer() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) throw std::runtime_error("No OpenGL context is current");
  gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
  if (!gl_ || !gl_->initializeOpenGLFunctions())
    throw std::runtime_error("The graphics system offers no OpenGL 3.3 core profile");
  drawer_ = std::make_unique<TerrainDrawer>(*gl_);
  overlay_ = std::make_unique<MapOverlayDrawer>(*gl_);
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Clear(const TColorVector& background) {
  gl_->glClearColor(background.red, background.green, background.blue, 1.0f);
  gl_->glClearDepth(1.0);
  gl_->glDepthMask(GL_TRUE);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TerrainDrawStats SceneRenderer::Render(const SceneState& scene, TerrainField& field, int width, int height) {
  const TerrainDrawStats stats = RenderGround(scene, field, width, height);
  if (scene.overlay) {
    try {
      overlay_->Draw(*scene.overlay, width, height);
    } catch (const std::exception& e) {
      // A map failure only fills error_ when the ground reported nothing, so the ground's own
      // message is kept.
      if (error_.empty()) error_ = e.what();
    } catch (...) {
      if (error_.empty()) error_ = "Unknown failure while drawing the map";
    }
  }
  return stats;
}

TerrainDrawStats SceneRenderer::RenderGround(const SceneState& scene, TerrainField& field, int width, int height) {
  // Resetting error_ and plan_ first means a frame that stops early shows no stale pieces or
  // message.
  error_.clear();
  plan_.Clear();
  try {
    gl_->glViewport(0, 0, width, height);
    Clear(scene.background);
    // Without terrain, camera or fog, only the background is drawn; there is no error and the
    // stats are zero.
    if (!scene.terrain || !scene.camera || !scene.fog) return {};
    field.Update(*scene.terrain);
    // The field's complaint becomes the frame's error, but drawing goes on; a later exception
    // replaces it.
    error_ = field.Error();
    const ViewSetup view = MakeViewSetup(*scene.camera, width, height);
    const TerrainFrame frame = MakeTerrainFrame(scene.cubeScale, scene.terrain->Scale);
    DetailSettings detail;
    detail.qualityDistance = scene.terrain->QualityDistance;
    detail.clodPrecision = scene.terrain->CLODPrecision;
    detail.lod = scene.lod;
    detail.leaveOutHidden = scene.hidden;
    // 0 turns the far field off. The drawer also returns 0 after its far picture failed for this
    // field version.
    detail.farFieldMostSide = scene.farField ? drawer_->FarFieldMostSide(field) : 0;
    PlanFrame(field, view, frame, detail, plan_);
    return drawer_->Draw(field, plan_, *scene.terrain, *scene.fog);
  } catch (const std::exception& e) {
    error_ = e.what();
  } catch (...) {
    error_ = "Unknown failure while drawing the scene";
  }
  // Whatever was half drawn gives way to the sky.
  plan_.Clear();
  // This clear has its own try so that a second failure cannot escape Render.
  try {
    Clear(scene.background);
  } catch (...) {
  }
  return {};
}

}  // namespace platform::gl
