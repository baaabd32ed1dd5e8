// The overview map in the window: shown at start and toggled by M and the
// "Map" box, the same picture as orvanta-gen --map, cleared when a build
// fails or is cancelled, and clicks and drags on it that move the camera.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QShortcut>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/core/cancellation.h"
#include "app/core/overview_map.h"
#include "app/core/settings_file.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "export/rgb_png.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"

class MapTest : public QObject {
  Q_OBJECT
  std::unique_ptr<guitest::Session> session_;
  TdlgKestrin& W() { return session_->Run.Window(); }
  platform::TGLCamera& Camera() { return W().SceneViewer1->Camera; }
  const platform::gl::MapOverlay& Overlay() { return W().SceneViewer1->Overlay; }

  void Build(bool cyclic, int depth = 4) {
    W().rgTextureQuality->SetItemIndex(0);
    W().ckCyclic->setChecked(cyclic);
    QVERIFY(guitest::FirstBuild(W(), depth));
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
  }
  // The view at the window's own size, so that the map has its square.
  void Show() {
    W().Activated = true;
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
  }
  void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), W().SceneViewer1->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(W().SceneViewer1, &event);
  }
  app::MapFrame Frame() {
    return {W().SceneViewer1->DummyCubeScale, W().TerrainRenderer1.Scale, W().Landscape->MapSize,
            W().Landscape->Cyclic()};
  }
  // The view pixel of map pixel (column, row) of a square of the given side.
  QPoint ViewPixel(double u, double v) {
    return {Overlay().Left + static_cast<int>(u * Overlay().Side), Overlay().Top + static_cast<int>(v * Overlay().Side)};
  }

 private slots:
  void init() { session_ = std::make_unique<guitest::Session>(); }
  void cleanup() { session_.reset(); }

  void shownAtStartAndToggledByMAndTheBox() {
    Build(true);
    Show();
    QVERIFY(W().ckMap->isChecked());
    QVERIFY(Overlay().Shown());
    QCOMPARE(Overlay().PictureWidth, 512);
    // A third of the view's height, at least 120 pixels, in the top-right corner.
    const int height = W().SceneViewer1->height();
    QCOMPARE(Overlay().Side, std::max(height / 3, 120));
    QCOMPARE(Overlay().Left + Overlay().Side + app::kMapMargin, W().SceneViewer1->width());
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
    QTest::keyClick(W().SceneViewer1, Qt::Key_M);
    QVERIFY(!W().ckMap->isChecked());
    QVERIFY(!Overlay().Shown());
    W().ckMap->click();
    QVERIFY(Overlay().Shown());
    QTest::keyClick(W().SceneViewer1, Qt::Key_M);
    QVERIFY(!Overlay().Visible);
    // Remembered across builds.
    W().tbRoughness->setValue(6);
    QVERIFY(guitest::Apply(W()));
    QVERIFY(!Overlay().Visible);
    QVERIFY(Overlay().HasPicture());
  }

  // The window's map is byte for byte what orvanta-gen --map writes for the
  // same settings.
  void sameBytesAsOrvantaGen_data() {
    QTest::addColumn<bool>("landCover");
    QTest::newRow("land cover") << true;
    QTest::newRow("hill-shaded") << false;
  }
  void sameBytesAsOrvantaGen() {
    QFETCH(bool, landCover);
    W().ckTexture->setChecked(landCover);
    W().seSeed->SetValue(77);
    Build(true, 6);
    const QString folder = session_->Folder.Path();
    const std::string settings = (folder + QStringLiteral("/settings.json")).toStdString();
    app::WriteSettingsFile(settings, W().ReadKeptSettings());
    QProcess gen;
    gen.start(QStringLiteral(ORVANTA_GEN_PATH), {"--settings", QString::fromStdString(settings), "--images", folder,
                                                 "--map", folder + QStringLiteral("/gen.png")});
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
    const std::string window = (folder + QStringLiteral("/window.png")).toStdString();
    QVERIFY(Overlay().HasPicture());
    exporting::WriteRgbPng(window, Overlay().PictureWidth, Overlay().PictureHeight, *Overlay().Rgb);
    const QByteArray expected = guitest::FileBytes(folder + QStringLiteral("/gen.png"));
    QVERIFY(!expected.isEmpty());
    QVERIFY(guitest::FileBytes(QString::fromStdString(window)) == expected);
  }

  // A build that is cancelled or fails keeps the landscape on screen, and its
  // map with it.
  void keptWhenABuildFailsOrIsCancelled() {
    Build(true);
    QVERIFY(Overlay().HasPicture());
    const auto picture = Overlay().Rgb;
    const landscape::tGLFractalHDS* kept = W().Landscape.get();
    {
      // "Cancel" pressed as the build begins, acted on at its first yield.
      guitest::YieldHookOverride hook([] {
        app::RequestCancel();
        app::ThrowIfCancelRequested();
      });
      W().tbRoughness->setValue(6);
      QVERIFY(guitest::Apply(W()));
    }
    QCOMPARE(W().Landscape.get(), kept);
    QVERIFY(Overlay().Rgb == picture);
    guitest::WorkingFolder empty(false);
    W().ImageFolders = {""};
    W().tbRoughness->setValue(7);
    QVERIFY(!guitest::Apply(W()));
    QCOMPARE(W().Landscape.get(), kept);
    QVERIFY(Overlay().Rgb == picture);
  }

  // A click at a pixel of the map puts the camera within one map cell of the
  // point that pixel shows, its heading and altitude over the ground kept.
  void clickMovesTheCameraThere_data() {
    QTest::addColumn<bool>("cyclic");
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::newRow("bounded, middle") << false << 0.5 << 0.5;
    QTest::newRow("bounded, near the origin") << false << 0.1 << 0.05;
    QTest::newRow("bounded, far corner") << false << 0.9 << 0.8;
    QTest::newRow("cyclic, top right") << true << 0.95 << 0.02;
    QTest::newRow("cyclic, bottom left") << true << 0.03 << 0.97;
  }
  void clickMovesTheCameraThere() {
    QFETCH(bool, cyclic);
    QFETCH(double, u);
    QFETCH(double, v);
    Build(cyclic);
    Show();
    Camera().Pitch(-20);
    Camera().Turn(35);
    const platform::TVector3f direction = Camera().Direction, up = Camera().Up;
    const float altitude = W().CameraAltitude;
    const QPoint at = ViewPixel(u, v);
    SendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // The point the pixel shows, in map cells.
    const double n = W().Landscape->MapSize;
    const double side = Overlay().Side;
    const double shownU = (at.x() - Overlay().Left + 0.5) / side * n, shownV = (at.y() - Overlay().Top + 0.5) / side * n;
    const app::MapMarker m = app::MarkerOf(Camera(), Frame());
    QVERIFY2(std::fabs(m.U * n - shownU) <= 1 && std::fabs(m.V * n - shownV) <= 1,
             qPrintable(QString("%1, %2 for %3, %4").arg(m.U * n).arg(m.V * n).arg(shownU).arg(shownV)));
    QCOMPARE(Camera().Direction.x, direction.x);
    QCOMPARE(Camera().Direction.y, direction.y);
    QCOMPARE(Camera().Direction.z, direction.z);
    QCOMPARE(Camera().Up.y, up.y);
    QCOMPARE(W().CameraAltitude, altitude);
    const float ground = W().SceneViewer1->InterpolatedGroundHeight(Camera().Position);
    QCOMPARE(Camera().Position.y,
             app::CameraHeightOverGround(ground, altitude, W().SceneViewer1->DummyCubeScale.y));
    QCOMPARE(Overlay().MarkerU, m.U);  // the marker follows at once
  }

  // Dragging over the map moves the camera along and does not look around;
  // a drag that starts beside the map looks around as before.
  void draggingMovesTheCameraAlong() {
    Build(false);
    Show();
    const platform::TVector3f direction = Camera().Direction;
    SendMouse(QEvent::MouseButtonPress, ViewPixel(0.2, 0.2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, ViewPixel(0.6, 0.3), Qt::NoButton, Qt::LeftButton);
    app::MapMarker m = app::MarkerOf(Camera(), Frame());
    QVERIFY(std::fabs(m.U - 0.6) < 0.02 && std::fabs(m.V - 0.3) < 0.02);
    // Leaving the square keeps the camera on the map's edge.
    SendMouse(QEvent::MouseMove, ViewPixel(0.7, 1.5), Qt::NoButton, Qt::LeftButton);
    m = app::MarkerOf(Camera(), Frame());
    QVERIFY(std::fabs(m.U - 0.7) < 0.02);
    QVERIFY(m.V <= 0.95 + 1e-6);  // the bounded landscape's inner part
    QCOMPARE(Camera().Direction.x, direction.x);
    QCOMPARE(Camera().Direction.z, direction.z);
    SendMouse(QEvent::MouseButtonRelease, ViewPixel(0.7, 1.5), Qt::LeftButton, Qt::NoButton);
    SendMouse(QEvent::MouseButtonPress, {20, 200}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, {50, 200}, Qt::NoButton, Qt::LeftButton);
    QVERIFY(Camera().Direction.x != direction.x);  // turned by 30 degrees
  }

  // Hidden, the map takes no clicks.
  void aHiddenMapLeavesTheMouseToTheLook() {
    Build(true);
    Show();
    W().ckMap->setChecked(false);
    const platform::TVector3f position = Camera().Position;
    SendMouse(QEvent::MouseButtonPress, ViewPixel(0.5, 0.5), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(Camera().Position.x, position.x);
    QCOMPARE(W().MouseAnchorX, ViewPixel(0.5, 0.5).x());
  }
};

QTEST_MAIN(MapTest)
#include "gui_map_test.moc"
