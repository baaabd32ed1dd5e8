/*
 * Renders the scene without a window. The constructor makes an offscreen surface and an OpenGL 3.3
 * core context, then a framebuffer object and a SceneRenderer while that context is current.
 * RenderFrame and Grab make the context current again before they touch the framebuffer. The
 * destructor does the same, so the renderer and framebuffer are freed inside their own context.
 */
#include "platform/gl/offscreen_scene.h"

#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <stdexcept>

namespace platform::gl {

// Sizes below 1 are raised to 1 so the framebuffer always has pixels; for example, (0, 480) gives
// 1 x 480.
OffscreenScene::OffscreenScene(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  surface_.setFormat(format);
  surface_.create();
  context_.setFormat(format);
  if (!context_.create() || !context_.makeCurrent(&surface_))
    throw std::runtime_error("No OpenGL context could be made for offscreen drawing");
  const QSurfaceFormat got = context_.format();
  // The version is packed as major x 10 + minor: 4.1 gives 41 and passes, while 3.2 gives 32 and
  // throws.
  if (got.majorVersion() * 10 + got.minorVersion() < 33)
    throw std::runtime_error("The graphics system offers no OpenGL 3.3");
  fbo_ = std::make_unique<QOpenGLFramebufferObject>(width_, height_, QOpenGLFramebufferObject::Depth);
  // The renderer is made last because its constructor needs the context that was made current
  // above.
  renderer_ = std::make_unique<SceneRenderer>();
}

OffscreenScene::~OffscreenScene() {
  context_.makeCurrent(&surface_);
  renderer_.reset();
  fbo_.reset();
  context_.doneCurrent();
}

TerrainDrawStats OffscreenScene::RenderFrame() {
  context_.makeCurrent(&surface_);
  fbo_->bind();
  SceneState scene = SceneStateOf(*this);
  scene.lod = Lod;
  scene.farField = FarField;
  scene.hidden = LeaveOutHidden;
  const TerrainDrawStats stats = renderer_->Render(scene, field_, width_, height_);
  // glFinish blocks until the GPU has done all queued work, so the frame is complete when this
  // returns.
  context_.functions()->glFinish();
  return stats;
}

QImage OffscreenScene::Grab() {
  context_.makeCurrent(&surface_);
  return fbo_->toImage();
}

}  // namespace platform::gl
