#pragma once
// The 3D view: a scene with a camera, fog, a dummy cube whose scale is the
// landscape's scale in the scene, and the terrain renderer as the cube's child.
// The renderer's map axes: the first runs along -X, the second along +Z, heights
// rise along +Y (scaled by the renderer's Scale.z / 128); see terrain_frame.h.
// Drawn with OpenGL 3.3 core, sky-blue background, no lighting, linear fog
// measured radially from the eye. A failure while drawing never leaves the
// widget: the view then shows the background and LastError() says why.
//
// Frame pacing: frames are asked for with RequestFrame, and drawn at most once
// per FrameInterval (the display's refresh, at most 60 a second): a request
// that comes sooner is drawn when the interval is up, together with every
// other request in between. Nothing is drawn while the view or its window is
// hidden or minimised; showing the view again draws what was asked for.
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/camera.h"
#include "platform/gl/map_overlay.h"
#include "platform/gl/scene_state.h"
#include "platform/gl/terrain_field.h"
#include "platform/terrain_renderer.h"
#include "platform/vector_geometry.h"

namespace platform::gl {

class SceneRenderer;

class TGLSceneViewer : public QOpenGLWidget {
  Q_OBJECT
 public:
  // Asks for an OpenGL 3.3 core context with a depth buffer and no vertical
  // synchronisation.
  explicit TGLSceneViewer(QWidget* parent = nullptr);
  ~TGLSceneViewer() override;

  TGLCamera Camera;
  TGLFog Fog;
  TColorVector BackgroundColor = kSkyBlue;  // clSkyBlue
  TGLCoordinates DummyCubeScale{1, 1, 1};
  // The renderer drawn as the dummy cube's child; not owned.
  TGLTerrainRenderer* TerrainRenderer = nullptr;
  // The overview map drawn over the scene.
  MapOverlay Overlay;

  // Asks for a frame showing the scene as it is then (see above).
  void RequestFrame();
  // The shortest time between two requested frames, in milliseconds.
  double FrameIntervalMs() const;
  // Frames drawn per second since the last reset.
  double FramesPerSecond() const;
  void ResetPerformanceMonitor();
  // Frames drawn since the view was made.
  qint64 FramesDrawn() const { return framesDrawn_; }
  // Triangles the terrain renderer drew in the last frame.
  int LastTriangleCount() const;
  // The renderer's interpolated ground height under a scene position, in scene
  // units along the renderer's height axis before the dummy cube's Y scale:
  // the tile height there x Scale.z / 128. 0 with no source attached.
  float InterpolatedGroundHeight(const TVector3f& scenePosition) const;
  // Why the last frame showed less than the whole ground; empty when it did not.
  QString LastError() const { return lastError_; }

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void showEvent(QShowEvent* event) override;

 private:
  bool Showing() const;
  void Cleanup();
  void Report(const std::string& error);
  std::unique_ptr<SceneRenderer> renderer_;
  // The ground as read from the renderer's tiles; also serves ground following
  // before anything is drawn, hence mutable.
  mutable TerrainField field_;
  qint64 framesSinceReset_ = 0;
  qint64 framesDrawn_ = 0;
  QElapsedTimer sinceFrame_;   // since the last frame was drawn; invalid before the first
  QTimer frameTimer_;          // draws a request that came before the interval was up
  bool framePending_ = false;  // a request arrived while the view could not be seen
  qint64 resetMs_ = 0;
  int lastTriangles_ = 0;
  QString lastError_;
};

}  // namespace platform::gl
