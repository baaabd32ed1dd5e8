#pragma once
// The scene drawn without a window: an OpenGL 3.3 core context on an offscreen
// surface, rendering into a framebuffer object. Used by the benchmark, the
// tests and for screenshots. Needs a QGuiApplication.
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <memory>

#include "platform/camera.h"
#include "platform/gl/scene_renderer.h"
#include "platform/gl/scene_state.h"
#include "platform/gl/terrain_field.h"

namespace platform::gl {

class OffscreenScene {
 public:
  // Throws std::runtime_error when no OpenGL 3.3 core context can be made.
  OffscreenScene(int width, int height);
  ~OffscreenScene();
  OffscreenScene(const OffscreenScene&) = delete;
  OffscreenScene& operator=(const OffscreenScene&) = delete;

  TGLCamera Camera;
  TGLFog Fog;
  TColorVector BackgroundColor = kSkyBlue;
  TGLCoordinates DummyCubeScale{1, 1, 1};
  TGLTerrainRenderer* TerrainRenderer = nullptr;  // not owned
  MapOverlay Overlay;  // the overview map over the scene; hidden by default
  bool Lod = true;
  bool FarField = true;
  bool LeaveOutHidden = true;

  // Draws one frame and waits until it is finished.
  TerrainDrawStats RenderFrame();
  // The last frame's pixels.
  QImage Grab();
  // The ground the frames are drawn from (also for ground following).
  TerrainField& Field() { return field_; }
  const SceneRenderer& Renderer() const { return *renderer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  QOffscreenSurface surface_;
  QOpenGLContext context_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  std::unique_ptr<SceneRenderer> renderer_;
  TerrainField field_;
};

}  // namespace platform::gl
