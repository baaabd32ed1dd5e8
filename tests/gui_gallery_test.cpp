// The seed gallery in the window: its pictures arrive while the window stays
// responsive, picking a seed sets the Seed box, a double click builds it, the
// pages turn, and closing the dialog in the midst of its builds leaves no
// build running and the window's landscape as it was.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <memory>

#include "app/dlgSeedGalleryU.h"
#include "app/spin_edit.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"

class GalleryTest : public QObject {
  Q_OBJECT
  std::unique_ptr<guitest::Session> session_;
  TdlgKestrin& W() { return session_->Run.Window(); }

  // Waits until every picture of the dialog is on show (or a generous time
  // has passed, which fails the test).
  static bool AllPicturesShown(TdlgSeedGallery& dialog) {
    QElapsedTimer clock;
    clock.start();
    while (dialog.PicturesShown() < app::kGalleryPictures && clock.elapsed() < 30000) QTest::qWait(5);
    return dialog.PicturesShown() == app::kGalleryPictures;
  }

 private slots:
  void init() {
    session_ = std::make_unique<guitest::Session>();
    QVERIFY(guitest::FirstBuild(W(), 6));
  }
  void cleanup() { session_.reset(); }

  void enterPicksTheHighlightedSeedIntoTheSeedBox() {
    QCOMPARE(W().btSeeds->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    W().seDepth->SetValue(10);  // the pictures stay at the preview depth
    W().seSeed->SetValue(100);
    W().btApply->setEnabled(false);
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    bool ran = false;
    W().RunSeedGallery = [&](TdlgSeedGallery& dialog) {
      ran = true;
      dialog.show();
      QElapsedTimer clock;
      clock.start();
      while (dialog.PicturesShown() == 0 && clock.elapsed() < 30000) QTest::qWait(1);
      const qint64 first = clock.elapsed();
      QVERIFY(AllPicturesShown(dialog));
      std::printf("gallery at depth 10 (pictures at 8): first picture on show after %lld ms, all 12 after %lld ms\n",
                  static_cast<long long>(first), static_cast<long long>(clock.elapsed()));
      for (int k = 0; k < app::kGalleryPictures; ++k) {
        QCOMPARE(dialog.SeedAt(k), 101 + k);
        QCOMPARE(dialog.seedLabels[k]->text(), QString::number(101 + k));
        QVERIFY(!dialog.pictures[k]->pixmap().isNull());
      }
      QTest::keyClick(&dialog, Qt::Key_Right);
      QTest::keyClick(&dialog, Qt::Key_Down);
      QTest::keyClick(&dialog, Qt::Key_Down);
      QTest::keyClick(&dialog, Qt::Key_Down);  // stays on the last row
      QCOMPARE(dialog.Highlighted(), 9);
      QTest::keyClick(&dialog, Qt::Key_Return);
      QVERIFY(!dialog.isVisible());
    };
    W().btSeedsClick();
    QVERIFY(ran);
    QCOMPARE(W().seSeed->Value(), 110);
    QVERIFY(W().btApply->isEnabled());
    QCOMPARE(W().Landscape.get(), before);  // picked, not built
    QVERIFY(!W().Worker.ThreadRunning());
    QVERIFY(session_->Errors.Messages.isEmpty());
  }

  // A pick is one step of the undo history, named by what it changed.
  void aPickIsOneStepOfTheUndoHistory() {
    W().seSeed->SetValue(40);
    W().RunSeedGallery = [&](TdlgSeedGallery& dialog) { dialog.Pick(3, false); };
    W().btSeedsClick();
    QCOMPARE(W().seSeed->Value(), 44);
    QVERIFY2(W().btUndo->toolTip().startsWith(QStringLiteral("Undo: Seed 40 → 44")), qPrintable(W().btUndo->toolTip()));
    W().UndoControls();
    QCOMPARE(W().seSeed->Value(), 40);
    W().RedoControls();
    QCOMPARE(W().seSeed->Value(), 44);
    QVERIFY(!W().btRedo->isEnabled());
  }

  void theNextPageAndBackShowTheSeedsAfterAndBefore() {
    W().seSeed->SetValue(-5);
    W().RunSeedGallery = [&](TdlgSeedGallery& dialog) {
      QTest::keyClick(&dialog, Qt::Key_PageDown);
      QCOMPARE(dialog.SeedAt(0), 8);
      QVERIFY(AllPicturesShown(dialog));
      QTest::keyClick(&dialog, Qt::Key_PageUp);
      QTest::keyClick(&dialog, Qt::Key_PageUp);
      QCOMPARE(dialog.SeedAt(0), -16);
      QCOMPARE(dialog.seedLabels[11]->text(), QStringLiteral("-5"));
      QVERIFY(AllPicturesShown(dialog));
      dialog.reject();
    };
    W().btSeedsClick();
    QCOMPARE(W().seSeed->Value(), -5);  // nothing picked
  }

  void aDoubleClickPicksAndBuilds() {
    W().seSeed->SetValue(7);
    W().RunSeedGallery = [&](TdlgSeedGallery& dialog) {
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QTest::mouseDClick(dialog.pictures[2], Qt::LeftButton);
    };
    W().btSeedsClick();
    QCOMPARE(W().seSeed->Value(), 10);
    QVERIFY(W().Landscape);
    QCOMPARE(W().Landscape->Seed, 10);
    QCOMPARE(W().Landscape->Depth(), 6);  // the panel's depth, not the preview's
    QVERIFY(!W().btApply->isEnabled());
  }

  void closingInTheMidstOfTheBuildsStopsThemAndKeepsTheLandscape() {
    W().seDepth->SetValue(12);  // slow pictures: they are still being built when the dialog closes
    W().btApply->setEnabled(false);
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    const int materials = W().GLMaterialLibrary1.Count();
    W().RunSeedGallery = [&](TdlgSeedGallery& dialog) {
      dialog.show();
      QTest::qWait(20);
      QVERIFY(dialog.PicturesShown() < app::kGalleryPictures);
      QVERIFY(W().Worker.ThreadRunning());
      dialog.reject();
      QVERIFY(!W().Worker.ThreadRunning());  // ended before the dialog is gone
    };
    W().btSeedsClick();
    QVERIFY(!W().Worker.ThreadRunning());
    QCOMPARE(W().Landscape.get(), before);
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), before);  // still drawn
    QCOMPARE(W().GLMaterialLibrary1.Count(), materials);  // nothing of the gallery's builds attached
    QVERIFY(!W().btApply->isEnabled());
    QTest::qWait(20);  // pictures on their way are dropped with the dialog
    QVERIFY(session_->Errors.Messages.isEmpty());
  }
};

QTEST_MAIN(GalleryTest)
#include "gui_gallery_test.moc"
