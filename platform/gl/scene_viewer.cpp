/*
 * Hosts the scene in a Qt OpenGL widget. initializeGL creates the SceneRenderer in the widget's
 * context, and paintGL feeds it the viewer's own scene state and field. Cleanup frees the renderer
 * inside that context when either the context or the viewer goes away. RequestFrame paces update()
 * calls with a single-shot timer and the time since the last paint, and it parks requests made
 * while hidden until showEvent. Errors from every stage go through Report, which logs each new
 * message once.
 */
#include "platform/gl/scene_viewer.h"

#include <QDateTime>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSurfaceFormat>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/gl/ground_height.h"
#include "platform/gl/scene_renderer.h"

namespace platform::gl {

TGLSceneViewer::TGLSceneViewer(QWidget* parent) : QOpenGLWidget(parent) {
  QSurfaceFormat f = format();
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setDepthBufferSize(24);
  // Swap interval 0 turns vertical sync off, leaving pacing to RequestFrame.
  f.setSwapInterval(0);
  setFormat(f);
  resetMs_ = QDateTime::currentMSecsSinceEpoch();
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &TGLSceneViewer::RequestFrame);
}

TGLSceneViewer::~TGLSceneViewer() {
  // The context outlives this destructor (the base class ends it): it must not
  // call back into a viewer that is half gone.
  if (QOpenGLContext* c = context()) disconnect(c, nullptr, this, nullptr);
  Cleanup();
}

double TGLSceneViewer::FrameIntervalMs() const {
  constexpr double kMostFramesPerSecond = 60;
  const QScreen* s = screen();
  const double refresh = s ? s->refreshRate() : 0.0;
  // The refresh rate is capped at 60, and a missing screen or an unknown rate (0) also gives 60.
  // So a 144 Hz screen gives about 16.7 ms, and a 50 Hz screen gives 20 ms.
  return 1000.0 / (refresh > 0 ? std::min(refresh, kMostFramesPerSecond) : kMostFramesPerSecond);
}

bool TGLSceneViewer::Showing() const {
  const QWidget* w = window();
  return isVisible() && !(w && w->isMinimized());
}

void TGLSceneViewer::RequestFrame() {
  if (!Showing()) {
    // The request is remembered and any running timer is stopped, so nothing is drawn until
    // showEvent replays it.
    framePending_ = true;
    frameTimer_.stop();
    return;
  }
  framePending_ = false;
  // A running timer will already draw, so this request merges into that frame.
  if (frameTimer_.isActive()) return;  // already due
  // Before the first frame, the wait counts as a full interval, so the first request draws at
  // once. Otherwise, 5 ms after a frame with a 16.7 ms interval, the timer is set for ceil(11.7) =
  // 12 ms.
  const double waitedMs = sinceFrame_.isValid() ? sinceFrame_.nsecsElapsed() / 1e6 : FrameIntervalMs();
  if (waitedMs >= FrameIntervalMs()) {
    update();
  } else {
    frameTimer_.start(static_cast<int>(std::ceil(FrameIntervalMs() - waitedMs)));
  }
}

void TGLSceneViewer::showEvent(QShowEvent* event) {
  QOpenGLWidget::showEvent(event);
  if (framePending_) RequestFrame();
}

double TGLSceneViewer::FramesPerSecond() const {
  const qint64 ms = QDateTime::currentMSecsSinceEpoch() - resetMs_;
  // This is the average over the whole time since the reset; for example, 120 frames in 2000 ms
  // give 60. It is 0 when no millisecond has passed.
  return ms > 0 ? framesSinceReset_ * 1000.0 / ms : 0.0;
}

void TGLSceneViewer::ResetPerformanceMonitor() {
  framesSinceReset_ = 0;
  resetMs_ = QDateTime::currentMSecsSinceEpoch();
}

int TGLSceneViewer::LastTriangleCount() const { return lastTriangles_; }

float TGLSceneViewer::InterpolatedGroundHeight(const TVector3f& scenePosition) const {
  try {
    return gl::InterpolatedGroundHeight(field_, TerrainRenderer, DummyCubeScale, scenePosition);
  } catch (...) {
    return 0.0f;
  }
}

void TGLSceneViewer::initializeGL() {
  // UniqueConnection stops a second connection if initializeGL runs again for the same context.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TGLSceneViewer::Cleanup, Qt::UniqueConnection);
  try {
    renderer_ = std::make_unique<SceneRenderer>();
  } catch (const std::exception& e) {
    // On failure renderer_ stays null, and paintGL then only clears to the background.
    Report(e.what());
  } catch (...) {
    Report("The 3D view could not be set up");
  }
}

void TGLSceneViewer::resizeGL(int, int) {}

void TGLSceneViewer::paintGL() {
  ++framesSinceReset_;
  ++framesDrawn_;
  // The interval clock restarts at each paint, and RequestFrame measures against it.
  sinceFrame_.start();
  try {
    if (!renderer_) {
      // No usable renderer: the background only.
      QOpenGLFunctions* f = context()->functions();
      f->glClearColor(BackgroundColor.red, BackgroundColor.green, BackgroundColor.blue, 1.0f);
      f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      lastTriangles_ = 0;
      return;
    }
    const SceneState scene = SceneStateOf(*this);
    const qreal ratio = devicePixelRatioF();
    // Sizes are in device pixels so the viewport fills the framebuffer on scaled screens; for
    // example, 800 x 600 at ratio 1.5 gives 1200 x 900.
    const TerrainDrawStats stats = renderer_->Render(scene, field_, static_cast<int>(width() * ratio),
                                                     static_cast<int>(height() * ratio));
    lastTriangles_ = stats.triangles;
    // This is called on success too: an empty error clears lastError_.
    Report(renderer_->LastError());
  } catch (const std::exception& e) {
    lastTriangles_ = 0;
    Report(e.what());
  } catch (...) {
    lastTriangles_ = 0;
    Report("Unknown failure while drawing the scene");
  }
}

void TGLSceneViewer::Report(const std::string& error) {
  const QString message = QString::fromStdString(error);
  // Only a changed, non-empty message is logged, so a failure repeated every frame is warned about
  // once.
  if (message != lastError_ && !message.isEmpty()) qWarning("3D view: %s", qPrintable(message));
  lastError_ = message;
}

void TGLSceneViewer::Cleanup() {
  // Once the renderer is gone this returns at once, so whichever of the context signal and the
  // destructor comes second does nothing.
  if (!renderer_) return;
  // The renderer's GL objects are deleted with the widget's context current.
  makeCurrent();
  renderer_.reset();
  doneCurrent();
}

}  // namespace platform::gl
