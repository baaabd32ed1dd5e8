// Builds beside the view and "Live" in the window: a build on the worker
// attaches the same landscape as "Apply" and its overview map, a cancelled one
// leaves the old one drawn, one the memory cannot hold is refused and keeps
// it, a newer request replaces an older one, and with "Live" a control's
// change (undo and redo too) shows a preview and then the full landscape.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/core/map_picture.h"
#include "app/core/preview_build.h"
#include "app/spin_edit.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"

namespace {

// Every tile texture of the window's library, by material name.
std::map<std::string, QByteArray> TileTextures(TdlgKestrin& w) {
  std::map<std::string, QByteArray> textures;
  for (int m = 0; m < w.GLMaterialLibrary1.Count(); ++m) {
    const platform::TGLLibMaterial& material = w.GLMaterialLibrary1.Material(m);
    const platform::TBitmap24& image = material.Material.Texture.Image;
    QByteArray bytes;
    for (int row = 0; row < image.Height(); ++row)
      bytes.append(reinterpret_cast<const char*>(image.ScanLine(row)), static_cast<qsizetype>(image.RowBytes()));
    textures[material.Name] = bytes;
  }
  return textures;
}

// Runs the event loop until done() or a generous time has passed; returns
// the milliseconds it took, or -1 when it did not happen.
qint64 WaitUntil(const std::function<bool()>& done, const std::function<void()>& eachTurn = {}) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 60000) return -1;
    QTest::qWait(1);
    if (eachTurn) eachTurn();
  }
  return clock.elapsed();
}

}  // namespace

class LiveTest : public QObject {
  Q_OBJECT
  std::unique_ptr<guitest::Session> session_;
  TdlgKestrin& W() { return session_->Run.Window(); }

 private slots:
  void init() {
    session_ = std::make_unique<guitest::Session>();
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
    QVERIFY(guitest::FirstBuild(W(), 6));
  }
  void cleanup() { session_.reset(); }

  void aBuildBesideTheViewAttachesWhatApplyAttaches() {
    W().seSeed->SetValue(5);
    QVERIFY(guitest::Apply(W()));
    const QByteArray heights = guitest::HeightBytes(*W().Landscape);
    const std::map<std::string, QByteArray> textures = TileTextures(W());
    W().seSeed->SetValue(6);
    QVERIFY(guitest::Apply(W()));
    QVERIFY(guitest::HeightBytes(*W().Landscape) != heights);

    W().seSeed->SetValue(5);
    const qint64 framesBefore = W().SceneViewer1->FramesDrawn();
    QVERIFY(app::Guarded([&] { W().BuildBesideView(W().ReadPanelSettings()); }));
    QVERIFY(W().BuildingBesideView());
    QVERIFY(W().pbBesideBuild->isVisible());
    QVERIFY(WaitUntil([&] { return !W().BuildingBesideView(); }) >= 0);
    QVERIFY(session_->Errors.Messages.isEmpty());
    QCOMPARE(W().Landscape->Seed, 5);
    QVERIFY(guitest::HeightBytes(*W().Landscape) == heights);
    QVERIFY(TileTextures(W()) == textures);
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), W().Landscape.get());
    QVERIFY(!W().pbBesideBuild->isVisible());
    QVERIFY(!W().btApply->isEnabled());  // what is on show is what the panel says
    QVERIFY(W().btExport->isEnabled());
    QVERIFY(WaitUntil([&] { return W().SceneViewer1->FramesDrawn() > framesBefore + 1; }) >= 0);
  }

  void aCancelLeavesTheOldLandscapeAttachedAndDrawn() {
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    const QByteArray heights = guitest::HeightBytes(*before);
    W().seDepth->SetValue(11);
    QVERIFY(app::Guarded([&] { W().BuildBesideView(W().ReadPanelSettings()); }));
    QTest::qWait(30);
    QVERIFY(W().BuildingBesideView());
    W().StopBuildsBesideView();
    QVERIFY(!W().Worker.ThreadRunning());
    QTest::qWait(20);  // the cancelled build's notice comes and goes
    QCOMPARE(W().Landscape.get(), before);
    QVERIFY(guitest::HeightBytes(*W().Landscape) == heights);
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), before);
    QVERIFY(W().btApply->isEnabled());  // the change is still to be built
    const qint64 frames = W().SceneViewer1->FramesDrawn();
    W().SceneViewer1->RequestFrame();
    QVERIFY(WaitUntil([&] { return W().SceneViewer1->FramesDrawn() > frames; }) >= 0);
    QVERIFY(session_->Errors.Messages.isEmpty());
  }

  void twoQuickRequestsLeaveOnlyTheLast() {
    W().seSeed->SetValue(11);
    QVERIFY(app::Guarded([&] { W().BuildBesideView(W().ReadPanelSettings()); }));
    W().seSeed->SetValue(12);
    QVERIFY(app::Guarded([&] { W().BuildBesideView(W().ReadPanelSettings()); }));
    bool olderShown = false;
    QVERIFY(WaitUntil([&] { return !W().BuildingBesideView(); },
                      [&] { olderShown = olderShown || W().Landscape->Seed == 11; }) >= 0);
    QVERIFY(!olderShown);
    QCOMPARE(W().Landscape->Seed, 12);
  }

  void liveShowsAPreviewAndThenTheFullLandscape() {
    QCOMPARE(W().ckLive->text(), QStringLiteral("&Live"));  // Alt+L
    QVERIFY(!W().ckLive->isChecked());                      // off at start
    W().seDepth->SetValue(10);
    QVERIFY(guitest::Apply(W()));
    // The new landscape's first frame (its tile textures uploaded) drawn, so
    // that the event loop runs the live timers on time.
    const qint64 frames = W().SceneViewer1->FramesDrawn();
    QVERIFY(WaitUntil([&] { return W().SceneViewer1->FramesDrawn() > frames + 2; }) >= 0);
    const platform::TVector3f camera = W().SceneViewer1->Camera.Position;
    const platform::TVector3f direction = W().SceneViewer1->Camera.Direction;
    W().ckLive->setChecked(true);
    QVERIFY(W().ReadKeptSettings().Live);
    const int roughness = W().tbRoughness->value() + 1;
    W().tbRoughness->setValue(roughness);
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    const float previous = before->Roughness();
    auto shows = [&](int depth) {
      return W().Landscape && W().Landscape.get() != before && W().Landscape->Depth() == depth &&
             W().Landscape->Roughness() > previous;
    };
    const qint64 preview = WaitUntil([&] { return shows(app::kPreviewDepth); });
    QVERIFY2(preview >= 0, qPrintable(session_->Errors.Messages.join('\n')));
    // Over the same point of the map, heading the same way.
    QCOMPARE(W().SceneViewer1->Camera.Position.x, camera.x / 4);
    QCOMPARE(W().SceneViewer1->Camera.Position.z, camera.z / 4);
    QCOMPARE(W().SceneViewer1->Camera.Direction.x, direction.x);
    QVERIFY(W().btApply->isEnabled());  // the full depth is still to come
    const qint64 full = WaitUntil([&] { return shows(10); });
    QVERIFY2(full >= 0, qPrintable(QStringLiteral("depth %1 on show, %2 beside the view; %3")
                                       .arg(W().Landscape ? W().Landscape->Depth() : -1)
                                       .arg(W().BuildingBesideView() ? "a build" : "nothing")
                                       .arg(session_->Errors.Messages.join('\n'))));
    std::printf("live at depth 10: preview (depth %d) on show %lld ms after the change, the full landscape %lld ms "
                "after it\n",
                app::kPreviewDepth, static_cast<long long>(preview), static_cast<long long>(preview + full));
    QCOMPARE(W().SceneViewer1->Camera.Position.x, camera.x);
    QVERIFY(!W().btApply->isEnabled());
    QVERIFY(W().btExport->isEnabled());
    QVERIFY(session_->Errors.Messages.isEmpty());
  }

  // The overview map shows whatever landscape is on show, also one built
  // beside the view.
  void theOverviewMapFollowsABuildBesideTheView() {
    const auto before = W().SceneViewer1->Overlay.Rgb;
    QVERIFY(before);
    W().seSeed->SetValue(W().seSeed->Value() + 1);
    QVERIFY(app::Guarded([&] { W().BuildBesideView(W().ReadPanelSettings()); }));
    QVERIFY(WaitUntil([&] { return !W().BuildingBesideView(); }) >= 0);
    QVERIFY(session_->Errors.Messages.isEmpty());
    const auto shown = W().SceneViewer1->Overlay.Rgb;
    QVERIFY(shown && shown != before);
    QVERIFY(*shown == app::MakeMapPicture(*W().Landscape, W().GLMaterialLibrary1).Rgb);
  }

  // A build beside the view that the memory cannot hold beside the landscape
  // on show is refused before it starts, saying that landscape is kept.
  void aBuildTooLargeForTheMemoryIsRefusedAndTheLandscapeKept() {
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    W().seDepth->SetValue(25);
    QVERIFY(!app::Guarded([&] { W().BuildBesideView(W().ReadPanelSettings()); }));
    QCOMPARE(session_->Errors.Messages.size(), 1);
    QVERIFY2(session_->Errors.Messages[0].startsWith(QStringLiteral("Not enough memory for a landscape of depth 25")),
             qPrintable(session_->Errors.Messages[0]));
    QVERIFY2(session_->Errors.Messages[0].endsWith(QStringLiteral("The landscape on screen is kept.")),
             qPrintable(session_->Errors.Messages[0]));
    QVERIFY(!W().BuildingBesideView());
    QVERIFY(!W().Worker.ThreadRunning());
    QCOMPARE(W().Landscape.get(), before);
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), before);
    QVERIFY(W().btExport->isEnabled());
    QVERIFY(W().btApply->isEnabled());
  }

  // With "Live", undo sets the controls back and the landscape follows them.
  void withLiveUndoShowsTheLandscapeOfTheStepBefore() {
    W().ckLive->setChecked(true);
    const float roughness = W().Landscape->Roughness();
    W().tbRoughness->setValue(W().tbRoughness->value() + 2);
    QVERIFY(WaitUntil([&] { return W().Landscape->Roughness() > roughness; }) >= 0);
    QVERIFY(!W().btApply->isEnabled());  // depth 6: the preview is the full landscape
    W().UndoControls();
    const qint64 back = WaitUntil([&] { return W().Landscape->Roughness() == roughness; });
    QVERIFY(back >= 0);
    QVERIFY(!W().btApply->isEnabled());
    W().RedoControls();
    QVERIFY(WaitUntil([&] { return W().Landscape->Roughness() > roughness; }) >= 0);
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
  }

  // A change after a rest is built at once; changes that follow it closely
  // (a drag) are gathered into one preview of where the drag rests.
  void aChangeAfterARestIsBuiltAtOnceAndADragWhereItRests() {
    W().ckLive->setChecked(true);
    const int roughness = W().tbRoughness->value();
    W().tbRoughness->setValue(roughness + 1);
    QVERIFY(W().BuildingBesideView());  // not after a delay
    for (int step = 2; step <= 4; ++step) W().tbRoughness->setValue(roughness + step);
    const float rested = static_cast<float>((roughness + 4) / 10.0L);
    const qint64 rests =
        WaitUntil([&] { return !W().BuildingBesideView() && W().Landscape->Roughness() == rested; });
    QVERIFY2(rests >= 0, qPrintable(session_->Errors.Messages.join('\n')));
    QVERIFY(session_->Errors.Messages.isEmpty());
  }

  void withLiveOffAChangeBuildsNothing() {
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    W().tbRoughness->setValue(W().tbRoughness->value() + 1);
    QTest::qWait(1300);
    QCOMPARE(W().Landscape.get(), before);
    QVERIFY(!W().BuildingBesideView());
    QVERIFY(!W().Worker.ThreadRunning());
    QVERIFY(W().btApply->isEnabled());
  }

  void turningLiveOffStopsItsBuilds() {
    W().ckLive->setChecked(true);
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    W().tbAmplitude->setValue(W().tbAmplitude->value() + 1);
    W().ckLive->setChecked(false);
    QTest::qWait(1300);
    QCOMPARE(W().Landscape.get(), before);
    QVERIFY(!W().Worker.ThreadRunning());
  }
};

QTEST_MAIN(LiveTest)
#include "gui_live_test.moc"
