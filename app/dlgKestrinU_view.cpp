// The main window's 3D view: camera and fog from the "View" page, the scale of
// the landscape in the scene, mouse look, the keyboard fly-over that follows
// the ground, the camera-position label and the frame-rate caption.
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSlider>
#include <algorithm>
#include <cstdlib>

#include "app/core/camera_limits.h"
#include "app/core/landscape_build.h"
#include "app/core/view_settings.h"
#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "app/key_state.h"
#include "platform/gl/scene_viewer.h"

namespace {

bool SameVector(const platform::TVector3f& a, const platform::TVector3f& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Whether the camera stands or looks elsewhere than before.
bool CameraMoved(const platform::TGLCamera& before, const platform::TGLCamera& now) {
  return !SameVector(before.Position, now.Position) || !SameVector(before.Direction, now.Direction) ||
         !SameVector(before.Up, now.Up);
}

// The user's locale without grouping, for numbers shown in the window.
QLocale UngroupedLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace

void TdlgKestrin::SetUpScene() {
  SceneViewer1->TerrainRenderer = &TerrainRenderer1;
  SceneViewer1->BackgroundColor = {166 / 255.0f, 202 / 255.0f, 240 / 255.0f, 1.0f};
  SceneViewer1->Fog.Enabled = true;
  SceneViewer1->Fog.Color = {0.694f, 0.878f, 0.988f, 1.0f};
  SceneViewer1->Fog.Start = 400;
  SceneViewer1->Fog.End = 1200;
  // The cube starts at the scale trackbars' positions, so the first
  // activation's depth of view already counts them.
  SceneViewer1->DummyCubeScale = {static_cast<float>(tbScaleX->value()), static_cast<float>(tbScaleY->value()),
                                  static_cast<float>(tbScaleZ->value())};
  SceneViewer1->Camera.DepthOfView = 1200;
  SceneViewer1->Camera.FocalLength = 50;
  TerrainRenderer1.SetTileSize(app::kRendererTileSize);
  TerrainRenderer1.TilesPerTexture = 1;
  TerrainRenderer1.QualityDistance = 100;
  TerrainRenderer1.CLODPrecision = 20;
  TerrainRenderer1.MaterialEmission = {1, 1, 1, 1};
  TerrainRenderer1.Scale = {1, 1, 1};
}

void TdlgKestrin::OnCameraChanged() {
  DummyTrackbar->setFocus();
  ApplyViewControls();
}

void TdlgKestrin::ApplyViewControls() {
  app::ViewControls controls;
  controls.FocalLength = tbFocalLength->value();
  controls.DepthOfView = tbDepthOfView->value();
  controls.Fog = ckFog->isChecked();
  controls.FogStart = tbFogStart->value();
  // The cube's scale as it stands: a scale change alone does not refit the view.
  app::ApplyViewSettings(
      app::ViewSettingsFor(controls, Landscape ? Landscape->MapSize : 0, SceneViewer1->DummyCubeScale.x),
      *SceneViewer1);
  RedrawView();
}

void TdlgKestrin::OnScaleChanged() {
  DummyTrackbar->setFocus();
  if (ckIsometric->isChecked()) {
    // Each position that changes runs this handler again, nested; every run
    // ends by setting the same scale.
    tbScaleY->setValue(tbScaleX->value());
    tbScaleZ->setValue(tbScaleX->value());
  }
  SceneViewer1->DummyCubeScale = {static_cast<float>(tbScaleX->value()), static_cast<float>(tbScaleY->value()),
                                  static_cast<float>(tbScaleZ->value())};
  RedrawView();
}

void TdlgKestrin::SceneViewer1MouseDown(Qt::MouseButton, int x, int y) {
  MouseAnchorX = x;
  MouseAnchorY = y;
}

void TdlgKestrin::SceneViewer1MouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (!(buttons & Qt::LeftButton)) return;
  const int dx = x - MouseAnchorX;
  const int dy = MouseAnchorY - y;  // positive when the mouse moves up
  if (std::abs(dx) > std::abs(dy)) {
    SceneViewer1->Camera.Turn(static_cast<float>(dx));
  } else {
    // Pitching stops at the tilt limit: the view never turns over.
    platform::TGLCamera& camera = SceneViewer1->Camera;
    camera.Pitch(app::BoundedPitch(camera, static_cast<float>(dy)));
  }
  MouseAnchorX = x;
  MouseAnchorY = y;
  RedrawView();
}

void TdlgKestrin::SceneViewer1MouseEnter() { DummyTrackbar->setFocus(); }

void TdlgKestrin::AsyncTimer1Timer() {
  const std::uint32_t reading = TickCount();
  const double elapsed = static_cast<double>(static_cast<std::uint32_t>(reading - LastTick)) / 1000.0;
  LastTick = TickCount();
  const platform::TVector3f& p = SceneViewer1->Camera.Position;
  const QLocale locale = UngroupedLocale();
  lblDebug->setText(locale.toString(p.x, 'f', 2) + ',' + locale.toString(p.y, 'f', 2) + ',' +
                    locale.toString(p.z, 'f', 2));
  MoveCamera(elapsed);
}

void TdlgKestrin::MoveCamera(double elapsedSeconds) {
  platform::TGLCamera& camera = SceneViewer1->Camera;
  const platform::TGLCamera before = camera;
  // Speeds per second: 10 degrees of turn, 10 scene units of travel, 10 height
  // units of climb; Shift makes each five times faster.
  const float s = KeyDown(app::VK_SHIFT) ? static_cast<float>(5.0 * elapsedSeconds)
                                         : static_cast<float>(elapsedSeconds);
  // Opposite keys held together cancel: both run.
  if (KeyDown(app::VK_RIGHT)) camera.Turn(10 * s);
  if (KeyDown(app::VK_LEFT)) camera.Turn(-10 * s);
  if (KeyDown(app::VK_UP)) camera.Move(10 * s);
  if (KeyDown(app::VK_DOWN)) camera.Move(-10 * s);
  if (KeyDown(app::VK_PRIOR)) CameraAltitude = CameraAltitude + 10 * s;
  if (KeyDown(app::VK_NEXT)) CameraAltitude = CameraAltitude - 10 * s;
  // Closing ends the program; this step still finishes.
  if (KeyDown(app::VK_ESCAPE)) close();
  const platform::TGLCoordinates& c = SceneViewer1->DummyCubeScale;
  KeepCameraOverLandscape();
  // Sinking below the ground bounces back to just above it.
  if (CameraAltitude < 0) CameraAltitude = 1;
  // Climbing stops where the depth of view still reaches the ground below;
  // higher up the landscape would vanish beyond the far plane.
  CameraAltitude = std::min(CameraAltitude, app::CeilingAltitude(camera.DepthOfView, c.y));
  // Every step, even without a key held, follows the ground under the camera;
  // moving along a tilted view changes only x and z in the end.
  const float ground = SceneViewer1->InterpolatedGroundHeight(camera.Position);
  camera.Position.y = app::CameraHeightOverGround(ground, CameraAltitude, c.y);
  // The view is drawn again only when the step moved the camera: an idle view
  // costs nothing. Without a landscape (after a failed or cancelled build) it
  // is sky from every camera position.
  if (TerrainRenderer1.HeightDataSource() && CameraMoved(before, camera)) RedrawView();
}

void TdlgKestrin::KeepCameraOverLandscape() {
  // A bounded landscape lies in x <= 0, z >= 0 of the cube: keep the camera
  // over its inner part. A cyclic one repeats without end.
  if (!Landscape || Landscape->Cyclic()) return;
  const platform::TGLCoordinates& c = SceneViewer1->DummyCubeScale;
  const long double lx = static_cast<long double>(Landscape->InnerExtentX()) * c.x;
  const long double lz = static_cast<long double>(Landscape->InnerExtentY()) * c.z;
  platform::TVector3f& p = SceneViewer1->Camera.Position;
  if (p.x < -lx) p.x = static_cast<float>(-lx);
  if (p.z > lz) p.z = static_cast<float>(lz);
  if (p.x > 0) p.x = 0;
  if (p.z < 0) p.z = 0;
}

void TdlgKestrin::Timer1Timer() {
  // A second without frames (the view idle) keeps the line of the last second
  // that had some, rather than saying 0 FPS.
  if (SceneViewer1->FramesDrawn() != framesAtCaption_ || frameRateLine_.isEmpty()) {
    frameRateLine_ = UngroupedLocale().toString(SceneViewer1->FramesPerSecond(), 'f', 1) +
                     QStringLiteral(" FPS - ") + QString::number(SceneViewer1->LastTriangleCount());
    framesAtCaption_ = SceneViewer1->FramesDrawn();
  }
  setWindowTitle(frameRateLine_);
  SceneViewer1->ResetPerformanceMonitor();
}

bool TdlgKestrin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SceneViewer1) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint at = m->position().toPoint();
        // A press on the overview map moves the camera instead of looking around.
        bool onMap = false;
        if (m->button() == Qt::LeftButton) app::Guarded([&] { onMap = MapMouseDown(at.x(), at.y()); });
        if (onMap) return true;
        app::Guarded([&] { SceneViewer1MouseDown(m->button(), at.x(), at.y()); });
        break;
      }
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint at = m->position().toPoint();
        if (mapDragging_ && (m->buttons() & Qt::LeftButton)) {
          app::Guarded([&] { MapMouseMove(at.x(), at.y()); });
          return true;
        }
        mapDragging_ = false;
        app::Guarded([&] { SceneViewer1MouseMove(m->buttons(), at.x(), at.y()); });
        break;
      }
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) mapDragging_ = false;
        break;
      case QEvent::Resize:
        // The map's square follows the view's height.
        app::Guarded([this] { RedrawView(); });
        break;
      case QEvent::Enter:
        app::Guarded([this] { SceneViewer1MouseEnter(); });
        break;
      default:
        break;
    }
  } else if (watched == edDefaultTexture && event->type() == QEvent::MouseButtonDblClick) {
    app::Guarded([this] { btDefaultTextureClick(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
