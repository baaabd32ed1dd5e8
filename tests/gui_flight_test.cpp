// The 3D view's handlers: camera and fog from the "View" page, scale, mouse
// look, the fly-over step with an injected clock and keyboard, the position
// label and the frame-rate caption.
#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "app/key_state.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"


namespace {

double AngleDegrees(const platform::TVector3f& a, const platform::TVector3f& b) {
  const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
  return std::acos(std::clamp(dot, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
}

}  // namespace

class FlightTest : public QObject {
  Q_OBJECT
  std::unique_ptr<guitest::Session> session_;
  TdlgKestrin& W() { return session_->Run.Window(); }
  platform::TGLCamera& Camera() { return W().SceneViewer1->Camera; }

  // Builds a small landscape through the first activation.
  void Build(bool cyclic = true, int scale = 4) {
    W().rgTextureQuality->SetItemIndex(0);
    W().ckCyclic->setChecked(cyclic);
    W().tbScaleX->setValue(scale);
    QVERIFY(guitest::FirstBuild(W(), 4));
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
  }
  // One fly-over tick after `seconds` with the given keys held.
  void Tick(double seconds, std::set<int> keys) {
    session_->Run.HeldKeys = std::move(keys);
    W().LastTick = session_->Run.Now;
    session_->Run.Now += static_cast<std::uint32_t>(std::lround(seconds * 1000));
    W().AsyncTimer1Timer();
  }
  void LookAlongMinusZ() {
    Camera().Direction = {0, 0, -1};
    Camera().Up = {0, 1, 0};
  }
  void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), W().SceneViewer1->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(W().SceneViewer1, &event);
  }

 private slots:
  void init() {
    session_ = std::make_unique<guitest::Session>();
  }
  void cleanup() {
    session_.reset();
  }

  void viewSettingsAtDefaults() {
    Build();
    const long double n = W().Landscape->MapSize;
    const float depth = W().SceneViewer1->Camera.DepthOfView;
    QCOMPARE(depth, static_cast<float>(n * 1.4142L * 15 / 10 * 4));
    QVERIFY(std::fabs(depth - 8.4852 * 16) < 1e-3);
    QCOMPARE(Camera().FocalLength, 50.0f);
    QVERIFY(W().SceneViewer1->Fog.Enabled);
    QCOMPARE(W().SceneViewer1->Fog.Start, depth / 2);
    QCOMPARE(W().SceneViewer1->Fog.End, static_cast<float>(1.2L * depth));
    QCOMPARE(W().TerrainRenderer1.QualityDistance, depth / 2);
    QCOMPARE(W().SceneViewer1->DummyCubeScale.x, 4.0f);
  }

  void viewPageActsAtOnce() {
    Build();
    W().ckFog->setChecked(false);
    QVERIFY(!W().SceneViewer1->Fog.Enabled);
    W().tbDepthOfView->setValue(10);
    const float depth = Camera().DepthOfView;
    QCOMPARE(depth, static_cast<float>(16 * 1.4142L * 10 / 10 * 4));
    W().tbFogStart->setValue(2);
    QCOMPARE(W().SceneViewer1->Fog.Start, static_cast<float>(2 * static_cast<long double>(depth) / 10));
    W().tbFocalLength->setValue(90);
    QCOMPARE(Camera().FocalLength, 90.0f);
    // A scale change moves the landscape at once but the depth of view only later.
    W().tbScaleX->setValue(8);
    QCOMPARE(W().SceneViewer1->DummyCubeScale.z, 8.0f);
    QCOMPARE(Camera().DepthOfView, depth);
    W().tbFocalLength->setValue(91);
    QCOMPARE(Camera().DepthOfView, 2 * depth);
  }

  void turningSpeed_data() {
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("degrees");
    QTest::newRow("right") << false << 10.0;
    QTest::newRow("right with shift") << true << 50.0;
  }
  void turningSpeed() {
    QFETCH(bool, shift);
    QFETCH(double, degrees);
    Build();
    LookAlongMinusZ();
    std::set<int> keys{app::VK_RIGHT};
    if (shift) keys.insert(app::VK_SHIFT);
    Tick(1.0, keys);
    QVERIFY(std::fabs(AngleDegrees({0, 0, -1}, Camera().Direction) - degrees) < 1e-3);
    QVERIFY(Camera().Direction.x > 0);  // towards the camera's right
  }

  void movingAndClimbing() {
    Build();
    LookAlongMinusZ();
    const platform::TVector3f start = Camera().Position;
    const float altitude = W().CameraAltitude;
    Tick(0.5, {app::VK_UP, app::VK_PRIOR});
    QVERIFY(std::fabs(Camera().Position.z - (start.z - 5)) < 1e-3);
    QCOMPARE(W().CameraAltitude, altitude + 5);
    const float c = W().SceneViewer1->DummyCubeScale.y;
    const float ground = W().SceneViewer1->InterpolatedGroundHeight(Camera().Position);
    QCOMPARE(Camera().Position.y, static_cast<float>((static_cast<long double>(ground) + altitude + 5) * c));
    // Opposite keys cancel.
    const platform::TVector3f before = Camera().Position;
    Tick(0.5, {app::VK_UP, app::VK_DOWN, app::VK_LEFT, app::VK_RIGHT});
    QVERIFY(std::fabs(Camera().Position.z - before.z) < 1e-4);
  }

  // Climbing stops where the depth of view just reaches the ground below, and
  // a shorter depth of view brings the camera down to its new ceiling.
  void climbingStopsAtTheCeiling() {
    Build();
    const float c = W().SceneViewer1->DummyCubeScale.y;
    Tick(100.0, {app::VK_PRIOR, app::VK_SHIFT});
    float ceiling = Camera().DepthOfView / c;
    QCOMPARE(W().CameraAltitude, ceiling);
    const float ground = W().SceneViewer1->InterpolatedGroundHeight(Camera().Position);
    QVERIFY(std::fabs(Camera().Position.y - ground * c - Camera().DepthOfView) < 1e-3);
    W().tbDepthOfView->setValue(5);
    Tick(0.01, {});
    ceiling = Camera().DepthOfView / c;
    QCOMPARE(W().CameraAltitude, ceiling);
    Tick(1.0, {app::VK_NEXT});
    QCOMPARE(W().CameraAltitude, ceiling - 10);  // sinking is as before
  }

  void pageDownBelowZeroLeavesAltitudeOne() {
    Build();
    W().CameraAltitude = 2;
    Tick(1.0, {app::VK_NEXT});
    QCOMPARE(W().CameraAltitude, 1.0f);
    const float ground = W().SceneViewer1->InterpolatedGroundHeight(Camera().Position);
    QCOMPARE(Camera().Position.y, static_cast<float>((static_cast<long double>(ground) + 1) * 4));
  }

  void boundedLandscapeKeepsTheCameraOverIt_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("z");
    QTest::addColumn<float>("keptX");
    QTest::addColumn<float>("keptZ");
    const float edge = static_cast<float>(16 * 0.95L);
    QTest::newRow("inside") << -3.0f << 7.0f << -3.0f << 7.0f;
    QTest::newRow("beyond the far corner") << -100.0f << 100.0f << -edge << edge;
    QTest::newRow("beyond the near corner") << 50.0f << -50.0f << 0.0f << 0.0f;
  }
  void boundedLandscapeKeepsTheCameraOverIt() {
    QFETCH(float, x);
    QFETCH(float, z);
    QFETCH(float, keptX);
    QFETCH(float, keptZ);
    Build(false, 1);
    Camera().Position.x = x;
    Camera().Position.z = z;
    Tick(0.0, {});
    QCOMPARE(Camera().Position.x, keptX);
    QCOMPARE(Camera().Position.z, keptZ);
  }

  void cyclicLandscapeHasNoLimits() {
    Build(true, 1);
    LookAlongMinusZ();
    Camera().Position.x = 5000;
    Camera().Position.z = -5000;
    Tick(2.0, {app::VK_UP, app::VK_SHIFT});
    QCOMPARE(Camera().Position.x, 5000.0f);
    QVERIFY(std::fabs(Camera().Position.z - (-5100.0f)) < 1e-2);
  }

  void positionLabelShowsThePositionBeforeTheStep() {
    Build();
    Camera().Position = {-64.5f, 10, 1234.25f};
    LookAlongMinusZ();
    Tick(1.0, {app::VK_UP});
    QCOMPARE(W().lblDebug->text(), QStringLiteral("-64.50,10.00,1234.25"));
    QCOMPARE(W().LastTick, session_->Run.Now);
  }

  void mouseLook_data() {
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("leftHeld");
    QTest::addColumn<double>("turned");   // degrees about the up vector
    QTest::addColumn<double>("pitched");  // degrees, positive upwards
    QTest::newRow("drag right turns") << QPoint(130, 100) << true << 30.0 << 0.0;
    QTest::newRow("drag up pitches") << QPoint(105, 80) << true << 0.0 << 20.0;
    QTest::newRow("exact diagonal pitches") << QPoint(115, 115) << true << 0.0 << -15.0;
    QTest::newRow("no button does nothing") << QPoint(160, 40) << false << 0.0 << 0.0;
    // The tilt stops at 89 degrees: the view never turns over.
    QTest::newRow("long drag up stops short of the zenith") << QPoint(100, -300) << true << 0.0 << 89.0;
    QTest::newRow("long drag down stops short of the nadir") << QPoint(100, 500) << true << 0.0 << -89.0;
  }
  void mouseLook() {
    QFETCH(QPoint, to);
    QFETCH(bool, leftHeld);
    QFETCH(double, turned);
    QFETCH(double, pitched);
    Build();
    LookAlongMinusZ();
    SendMouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    QCOMPARE(W().MouseAnchorX, 100);
    QCOMPARE(W().MouseAnchorY, 100);
    SendMouse(QEvent::MouseMove, to, Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton);
    const platform::TVector3f d = Camera().Direction;
    const double yaw = std::atan2(double(d.x), -double(d.z)) * 180 / 3.14159265358979323846;
    const double pitch = std::asin(double(d.y)) * 180 / 3.14159265358979323846;
    QVERIFY2(std::fabs(yaw - turned) < 1e-3, qPrintable(QString::number(yaw)));
    QVERIFY2(std::fabs(pitch - pitched) < 1e-3, qPrintable(QString::number(pitch)));
    const QPoint anchor = leftHeld ? to : QPoint(100, 100);
    QCOMPARE(W().MouseAnchorX, anchor.x());
    QCOMPARE(W().MouseAnchorY, anchor.y());
  }

  void enteringTheViewFocusesTheSink() {
    W().Activated = true;
    W().show();
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
    W().seSeed->setFocus();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(W().SceneViewer1, &enter);
    QCOMPARE(QApplication::focusWidget(), W().DummyTrackbar);
  }

  void captionShowsTheFrameRate() {
    W().Timer1Timer();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d FPS - \\d+$")).match(W().windowTitle()).hasMatch(),
             qPrintable(W().windowTitle()));
    QVERIFY(W().Timer1.isActive());
    QCOMPARE(W().Timer1.interval(), 1000);
  }

  // While nothing changes the view draws nothing, and the caption keeps the
  // rate of the last second in which frames were drawn; a held key, a control
  // of the "View" page and the mouse draw again.
  void anIdleViewDrawsNothing() {
    Build();
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
    const platform::gl::TGLSceneViewer& view = *W().SceneViewer1;
    QTRY_VERIFY(view.FramesDrawn() > 0);
    QTest::qWait(200);  // the frames asked for by the build and the showing
    W().Timer1Timer();  // a second with frames
    const QString caption = W().windowTitle();
    QVERIFY2(!caption.startsWith(QStringLiteral("0.0 FPS")), qPrintable(caption));
    const qint64 drawn = view.FramesDrawn();
    QTest::qWait(1000);  // fly-over ticks with no key held and no time passing
    QCOMPARE(view.FramesDrawn(), drawn);
    W().Timer1Timer();
    QCOMPARE(W().windowTitle(), caption);

    session_->Run.HeldKeys = {app::VK_RIGHT};
    session_->Run.Now += 100;
    QTRY_VERIFY(view.FramesDrawn() > drawn);
    session_->Run.HeldKeys.clear();
    QTest::qWait(200);
    const qint64 afterKey = view.FramesDrawn();
    W().tbFogStart->setValue(W().tbFogStart->value() + 1);
    QTRY_VERIFY(view.FramesDrawn() > afterKey);
    QTest::qWait(200);
    const qint64 afterControl = view.FramesDrawn();
    SendMouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, {30, 10}, Qt::NoButton, Qt::LeftButton);
    QTRY_VERIFY(view.FramesDrawn() > afterControl);
  }

  void escapeClosesTheWindowAndTheStepFinishes() {
    Build();
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
    W().CameraAltitude = -3;
    Tick(0.1, {app::VK_ESCAPE});
    QVERIFY(!W().isVisible());
    QVERIFY(!W().ViewActive);
    QCOMPARE(W().CameraAltitude, 1.0f);  // the remaining steps still ran
  }

  // Escape (like every fly-over key) counts only while the main window is the
  // active window and no dialog is open: pressed in a dialog, or during a build
  // while the progress dialog is open, it does not end the program.
  void escapeInADialogLeavesTheProgramRunning_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("picture dialog") << "picture dialog";
    QTest::newRow("message box") << "message box";
    QTest::newRow("during a build") << "build";
  }
  void escapeInADialogLeavesTheProgramRunning() {
    QFETCH(QString, where);
    Build();
    W().KeyDown = [](int vk) { return app::GetAsyncKeyState(vk) != 0; };  // the real keyboard
    auto activate = [this] {
      W().activateWindow();
      return QTest::qWaitForWindowActive(&W());
    };
    W().show();
    QVERIFY(activate());
    app::Keyboard().ReleaseAll();
    if (where == QLatin1String("build")) {
      bool sent = false;
      guitest::YieldHookOverride hook([&] {
        if (sent || !dlgProgress->isVisible()) return;
        sent = true;
        QTest::keyClick(&W(), Qt::Key_Escape);
      });
      QVERIFY(guitest::Apply(W()));
      QVERIFY(sent);
    } else {
      // Escape to the dialog's focused control once the dialog is open.
      QTimer poll;
      bool sent = false;
      connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || sent) return;
        sent = true;
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
      });
      poll.start(20);
      if (where == QLatin1String("picture dialog")) {
        W().btDefaultTextureClick();  // the real picture dialog
      } else {
        QMessageBox::critical(&W(), QStringLiteral("Orvanta"), QStringLiteral("Cannot open file mousse_1.jpg"));
      }
      QVERIFY(sent);
    }
    QVERIFY(activate());  // back in the main window: its keys count again
    W().AsyncTimer1Timer();
    QVERIFY(W().isVisible());
    // Pressed in the main window, Escape still ends the program.
    QTest::keyClick(&W(), Qt::Key_Escape);
    W().AsyncTimer1Timer();
    QVERIFY(!W().isVisible());
  }
};

QTEST_MAIN(FlightTest)
#include "gui_flight_test.moc"
