#include "platform/gl/scene_viewer.h"

#include <QDateTime>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace platform::gl {

class TerrainDrawer {};

TGLSceneViewer::TGLSceneViewer(QWidget* parent) : QOpenGLWidget(parent) {
  resetMs_ = QDateTime::currentMSecsSinceEpoch();
}

TGLSceneViewer::~TGLSceneViewer() {
  makeCurrent();
  Cleanup();
  doneCurrent();
}

double TGLSceneViewer::FramesPerSecond() const {
  const qint64 ms = QDateTime::currentMSecsSinceEpoch() - resetMs_;
  return ms > 0 ? framesSinceReset_ * 1000.0 / ms : 0.0;
}

void TGLSceneViewer::ResetPerformanceMonitor() {
  framesSinceReset_ = 0;
  resetMs_ = QDateTime::currentMSecsSinceEpoch();
}

int TGLSceneViewer::LastTriangleCount() const { return lastTriangles_; }

float TGLSceneViewer::InterpolatedGroundHeight(const TVector3f&) const { return 0.0f; }

void TGLSceneViewer::initializeGL() {
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { Cleanup(); });
}

void TGLSceneViewer::resizeGL(int, int) {}

void TGLSceneViewer::paintGL() {
  QOpenGLFunctions* f = context()->functions();
  f->glClearColor(BackgroundColor.red, BackgroundColor.green, BackgroundColor.blue, 1.0f);
  f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ++framesSinceReset_;
}

void TGLSceneViewer::Cleanup() { drawer_.reset(); }

}  // namespace platform::gl
