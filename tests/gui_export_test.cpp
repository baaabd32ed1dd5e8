// The window's "Export…": enabled once a landscape is built, its dialog's
// choices kept for the next export, and the files it writes the same, byte
// for byte, as orvanta-gen's for the same settings.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/core/cancellation.h"

#include "app/dlgExportU.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"

using guitest::FileBytes;

class ExportTest : public QObject {
  Q_OBJECT
  std::unique_ptr<guitest::Session> session_;
  TdlgKestrin& W() { return session_->Run.Window(); }
  QString InFolder(const char* name) const { return session_->Folder.Path() + QLatin1Char('/') + QLatin1String(name); }

 private slots:
  void init() { session_ = std::make_unique<guitest::Session>(); }
  void cleanup() { session_.reset(); }

  void exportWritesTheFilesOrvantaGenWritesForTheSameSettings() {
    QVERIFY(!W().btExport->isEnabled());
    QVERIFY(guitest::FirstBuild(W(), 5));  // "Realistic": every kind applies
    QVERIFY(W().btExport->isEnabled());

    const QString windowFolder = InFolder("window");
    W().RunExportDialog = [&](TdlgExport& dialog) {
      dialog.edFolder->setText(windowFolder);
      dialog.edPrefix->setText(QStringLiteral("isle"));
      for (QCheckBox* box : dialog.ckKinds) box->setChecked(true);
      dialog.seMeshTriangles->setValue(1000);
      return true;
    };
    QVERIFY(app::Guarded([&] { W().btExportClick(); }));
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
    QVERIFY(W().btExport->isEnabled());
    QVERIFY(!W().btApply->isEnabled());

    // The next dialog starts from these choices.
    W().RunExportDialog = [&](TdlgExport& dialog) {
      [&] {
        QCOMPARE(dialog.edFolder->text(), windowFolder);
        QCOMPARE(dialog.edPrefix->text(), QStringLiteral("isle"));
        QCOMPARE(dialog.seMeshTriangles->value(), 1000);
      }();
      return false;
    };
    QVERIFY(app::Guarded([&] { W().btExportClick(); }));
    if (QTest::currentTestFailed()) return;

    const QString genFolder = InFolder("gen");
    QProcess gen;
    gen.start(QStringLiteral(ORVANTA_GEN_PATH),
              {"--depth", "5", "--export", genFolder, "--prefix", "isle", "--mesh-triangles", "1000"});
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());

    const QStringList files = QDir(genFolder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(windowFolder).entryList(QDir::Files, QDir::Name), files);
    QCOMPARE(files.size(), 12);  // nine kinds, two with a second file, and landscape.json
    for (const QString& file : files)
      QVERIFY2(FileBytes(windowFolder + '/' + file) == FileBytes(genFolder + '/' + file), qPrintable(file));
  }

  // While the files are written the view keeps the landscape; then the bottom
  // strip says how many files went where, for five seconds.
  void anExportKeepsTheLandscapeShownAndSaysWhatItWrote() {
    QVERIFY(guitest::FirstBuild(W(), 5));
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
    const QString folder = InFolder("shown");
    W().RunExportDialog = [&](TdlgExport& dialog) {
      dialog.edFolder->setText(folder);
      dialog.edPrefix->clear();
      for (QCheckBox* box : dialog.ckKinds) box->setChecked(true);
      dialog.seMeshTriangles->setValue(0);
      return true;
    };
    // Looks at the view from the events the export lets through.
    int looks = 0, shown = 0;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
      if (!W().Exporting) return;
      ++looks;
      if (W().TerrainRenderer1.HeightDataSource() == W().Landscape.get() && W().SceneViewer1->isEnabled()) ++shown;
    });
    look.start(1);
    const qint64 framesBefore = W().SceneViewer1->FramesDrawn();
    QVERIFY(app::Guarded([&] { W().btExportClick(); }));
    look.stop();
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
    QVERIFY(looks > 0);
    QCOMPARE(shown, looks);
    QVERIFY(W().SceneViewer1->FramesDrawn() >= framesBefore);

    const QLabel* status = W().findChild<QLabel*>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    const int files = static_cast<int>(QDir(folder).entryList(QDir::Files).size());
    QCOMPARE(files, 12);
    QCOMPARE(status->text(), QStringLiteral("Exported 12 files to ") + QDir::toNativeSeparators(folder));
    QVERIFY(status->isVisible());
    QTest::qWait(4000);
    QVERIFY(!status->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(status->text().isEmpty(), 2500);
  }

  // A quit during an export stops it: none of its files and not the folder it
  // made stay, and the window closes once the export has unwound.
  void quittingDuringAnExportStopsItAndLeavesNothing() {
    QVERIFY(guitest::FirstBuild(W(), 5));
    const QString folder = InFolder("quit/here");
    W().RunExportDialog = [&](TdlgExport& dialog) {
      dialog.edFolder->setText(folder);
      return true;
    };
    bool closedDuring = true;
    int writingYields = 0;
    {
      guitest::YieldHookOverride hook([&] {
        // As the event loop inside the export's yield would deliver a quit,
        // once some files are under way.
        if (W().Landscape->TaskName.rfind("Writing ", 0) == 0 && ++writingYields == 3) closedDuring = W().close();
        app::ThrowIfCancelRequested();
      });
      QVERIFY(app::Guarded([&] { W().btExportClick(); }));
    }
    QVERIFY2(writingYields >= 3, "the export ended before the quit");
    QVERIFY(!closedDuring);
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
    QVERIFY(!QDir(InFolder("quit")).exists());
    QTRY_VERIFY(!W().isVisible());  // closed once the export had unwound
  }
};

QTEST_MAIN(ExportTest)
#include "gui_export_test.moc"
