#pragma once
// The 3D view: a scene with a camera, fog, a dummy cube whose scale is the
// landscape's scale in the scene, and the terrain renderer as the cube's child.
// The renderer's map axes: the first runs along -X, the second along +Z, heights
// rise along +Y (scaled by the renderer's Scale.z / 128).
#include <QOpenGLWidget>
#include <functional>
#include <memory>

#include "platform/camera.h"
#include "platform/terrain_renderer.h"
#include "platform/vector_geometry.h"

namespace platform::gl {

struct TGLFog {
  bool Enabled = true;
  TColorVector Color{0.694f, 0.878f, 0.988f, 1.0f};
  float Start = 400;
  float End = 1200;  // distance measured radially from the eye
};

class TerrainDrawer;

class TGLSceneViewer : public QOpenGLWidget {
  Q_OBJECT
 public:
  explicit TGLSceneViewer(QWidget* parent = nullptr);
  ~TGLSceneViewer() override;

  TGLCamera Camera;
  TGLFog Fog;
  TColorVector BackgroundColor{166 / 255.0f, 202 / 255.0f, 240 / 255.0f, 1.0f};  // clSkyBlue
  TGLCoordinates DummyCubeScale{1, 1, 1};
  // The renderer drawn as the dummy cube's child; not owned.
  TGLTerrainRenderer* TerrainRenderer = nullptr;

  // Frames drawn per second since the last reset.
  double FramesPerSecond() const;
  void ResetPerformanceMonitor();
  // Triangles the terrain renderer drew in the last frame.
  int LastTriangleCount() const;
  // The renderer's interpolated ground height under a scene position, in scene
  // units along the renderer's height axis before the dummy cube's Y scale:
  // the tile height there x Scale.z / 128. 0 with no source attached.
  float InterpolatedGroundHeight(const TVector3f& scenePosition) const;

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;

 private:
  void Cleanup();
  std::unique_ptr<TerrainDrawer> drawer_;
  qint64 framesSinceReset_ = 0;
  qint64 resetMs_ = 0;
  int lastTriangles_ = 0;
};

}  // namespace platform::gl
