// "Apply" and the builds behind it: the first activation, camera placement, the
// parameter copy against orvanta-gen, failures and their clean-up, the
// "Default" material, refusal of a second build, and the progress dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/core/cancellation.h"
#include "app/core/land_cover_schemes.h"
#include "app/gauge.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"

using guitest::WorkingFolder;

namespace {

// Opens a named pipe for writing after ten seconds unless destroyed before,
// which releases a reader that blocked on it.
class PipeReleaser {
 public:
  // The worker waits up to ten seconds for the destructor's signal; only if none comes does it
  // open the pipe for writing and close it at once, letting a reader blocked in opening the FIFO
  // go on. With no reader waiting, the non-blocking open fails and nothing happens; on a folder it
  // fails too; on a regular file it opens without truncating, so the file is unchanged.
  explicit PipeReleaser(const QString& path) : path_(QFile::encodeName(path)) {
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate is checked before sleeping, so a notify sent before the wait began is not
      // lost, and spurious wakeups do not end the wait early. A true result means the destructor
      // ran first.
      if (done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; })) return;
      // The mutex is still held here, so a destructor running now waits on its lock_guard until
      // the open and close are over.
      const int writer = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    });
  }
  // Runs on every exit from the owning scope, including a QVERIFY that returns early, so the
  // worker thread is always joined before the members it uses are destroyed.
  ~PipeReleaser() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex so the worker cannot check the predicate, find it false and go to
      // sleep between the write and the notify.
      finished_ = true;
    }
    done_.notify_one();
    // Returns quickly when the worker is still waiting; otherwise it waits for the worker's open
    // and close to finish.
    thread_.join();
  }
  // Not copyable: the worker thread captured this, so a copy would share a thread bound to another
  // object.
  PipeReleaser(const PipeReleaser&) = delete;
  PipeReleaser& operator=(const PipeReleaser&) = delete;

 private:
  QByteArray path_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  // Declared last so the path, mutex, condition variable and flag are all constructed before the
  // thread starts using them.
  std::thread thread_;
};

}  // namespace

// Each test slot gets a fresh session from init and loses it in cleanup, so no window, landscape,
// material or error message carries over from one test to the next.
class ApplyTest : public QObject {
  Q_OBJECT
  std::unique_ptr<guitest::Session> session_;
  // The window belongs to the session, so this reference is valid only between init and cleanup.
  TdlgKestrin& W() { return session_->Run.Window(); }

  // Quick builds: small maps, the cheap land cover.
  void MakeBuildsQuick() { W().rgTextureQuality->SetItemIndex(0); }

  // What the view shows of a build: its settings and the triangles of one frame.
  struct ViewAfterBuild {
    // Field order matters: ViewNow fills this struct by aggregate initialisation in exactly this
    // order.
    float DepthOfView, FocalLength, FogStart, FogEnd, QualityDistance;
    bool Fog;
    platform::TVector3f Camera;
    int Triangles;
  };
  // Taken once after a build and again after a later step, so that two views can be compared field
  // by field.
  ViewAfterBuild ViewNow() {
    platform::gl::TGLSceneViewer& v = *W().SceneViewer1;
    v.grabFramebuffer();  // draws one frame
    // The values follow the struct's field order; a field added or moved must be matched here. The
    // triangle count is read after the frame drawn above, so it describes the landscape now
    // attached.
    return {v.Camera.DepthOfView, v.Camera.FocalLength, v.Fog.Start, v.Fog.End,
            W().TerrainRenderer1.QualityDistance, v.Fog.Enabled, v.Camera.Position, v.LastTriangleCount()};
  }

 private slots:
  // Every test starts with builds made quick, by choosing the first texture quality before
  // anything else runs.
  void init() {
    session_ = std::make_unique<guitest::Session>();
    MakeBuildsQuick();
  }
  void cleanup() {
    // Destroying the session tears down the window and whatever the test built.
    session_.reset();
  }

  void firstActivationBuildsAndAttaches() {
    // Set before the build so the window's LastTick can be checked against this exact value
    // afterwards.
    session_->Run.Now = 123456;
    QVERIFY(guitest::FirstBuild(W(), 4));
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
    QVERIFY(W().Landscape);
    QCOMPARE(QString::fromStdString(W().Landscape->Name), QStringLiteral("Landscape"));
    // Depth 4 gives a 16-sample map.
    QCOMPARE(W().Landscape->MapSize, 16);
    QVERIFY(W().Activated);
    QCOMPARE(W().LastTick, 123456u);
    QVERIFY(W().ViewActive);
    QVERIFY(W().AsyncTimer1.Enabled());
    QVERIFY(W().SceneViewer1->isEnabled());
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), W().Landscape.get());
    // After a successful build Apply stays disabled until a setting changes.
    QVERIFY(!W().btApply->isEnabled());
    QVERIFY(!dlgProgress->isVisible());
    // A busy cursor left behind would show the build's clean-up never ran.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!W().Building);
  }

  // The focal length changes with the slider's signals blocked, so no handler marks a change; the
  // camera can reach 80 only because FormActivate reads the slider again, and the unchanged
  // landscape pointer shows no rebuild happened.
  void laterActivationsOnlyReapplyTheView() {
    QVERIFY(guitest::FirstBuild(W(), 4));
    const landscape::tGLFractalHDS* first = W().Landscape.get();
    {
      const QSignalBlocker quiet(W().tbFocalLength);
      W().tbFocalLength->setValue(80);
    }
    QVERIFY(app::Guarded([&] { W().FormActivate(); }));
    QCOMPARE(W().Landscape.get(), first);
    QCOMPARE(W().SceneViewer1->Camera.FocalLength, 80.0f);
  }

  void cameraPlacedOverTheLandscape_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("z");
    // Expected camera positions for two depths; y is always the camera altitude of 10.
    QTest::newRow("depth 7") << 7 << -64.0f << 64.0f;
    QTest::newRow("depth 8") << 8 << -128.0f << 256.0f;
  }
  void cameraPlacedOverTheLandscape() {
    QFETCH(int, depth);
    QFETCH(float, x);
    QFETCH(float, z);
    // Lighting is turned off before the first build in both rows.
    W().ckLighting->setChecked(false);
    QVERIFY(guitest::FirstBuild(W(), depth));
    QCOMPARE(W().CameraAltitude, 10.0f);
    const platform::TVector3f& p = W().SceneViewer1->Camera.Position;
    QCOMPARE(p.x, x);
    QCOMPARE(p.y, 10.0f);
    QCOMPARE(p.z, z);
  }

  void heightsEqualTheGenerators_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("cyclic");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<bool>("stepped");
    QTest::addColumn<int>("robustness");
    // Rows cover the defaults, a bounded map with high amplitude, and a negative seed with
    // terraces and negative robustness.
    QTest::newRow("defaults at depth 5") << 5 << 4 << true << 60 << false << 0;
    QTest::newRow("bounded, high") << 5 << 123 << false << 140 << false << 2;
    QTest::newRow("negative seed, terraces") << 4 << -7 << true << 60 << true << -2;
  }
  void heightsEqualTheGenerators() {
    QFETCH(int, depth);
    QFETCH(int, seed);
    QFETCH(bool, cyclic);
    QFETCH(int, amplitude);
    QFETCH(bool, stepped);
    QFETCH(int, robustness);
    // Each control is set to the row's value before the build, and the same values go to
    // orvanta-gen below, so any difference in heights comes from the two code paths.
    W().seSeed->SetValue(seed);
    W().ckCyclic->setChecked(cyclic);
    W().tbAmplitude->setValue(amplitude);
    W().ckStepped->setChecked(stepped);
    W().tbRobustness->setValue(robustness);
    QVERIFY(guitest::FirstBuild(W(), depth));
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));

    // orvanta-gen writes its heights into the session's folder, which goes away with the session.
    const QString heights = session_->Folder.Path() + QStringLiteral("/gen.f32");
    QStringList args = {"--depth", QString::number(depth), "--seed", QString::number(seed),
                        "--amplitude", QString::number(amplitude), "--robustness", QString::number(robustness),
                        cyclic ? "--cyclic" : "--no-cyclic", stepped ? "--stepped" : "--no-stepped",
                        "--quality", "basic", "--heights", heights};
    QProcess gen;
    gen.start(QStringLiteral(ORVANTA_GEN_PATH), args);
    // Two minutes at most; a timeout fails here instead of reading a partial file.
    QVERIFY(gen.waitForFinished(120000));
    QCOMPARE(gen.exitCode(), 0);
    QFile file(heights);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    // One 4-byte float per sample on a (MapSize + 1)-square grid: at depth 4, MapSize 16 gives 17
    // x 17 x 4 = 1156 bytes. The size is checked first so a mismatch reports numbers and not a
    // plain false.
    QCOMPARE(expected.size(), (W().Landscape->MapSize + 1) * (W().Landscape->MapSize + 1) * 4);
    QVERIFY(guitest::HeightBytes(*W().Landscape) == expected);
  }

  void missingImagesFailTheBuildAndCleanUp() {
    QVERIFY(guitest::FirstBuild(W(), 4));
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    const int materials = W().GLMaterialLibrary1.Count();
    // Kept alive to the end of the test, so the build below runs with the empty working folder.
    WorkingFolder empty(false);
    W().ImageFolders = {""};  // the working folder only
    W().tbRoughness->setValue(6);  // a change is pending
    // The checks that follow show the clean-up of a failed build: dialog hidden, cursor restored,
    // fly-over timer running, and Apply and Export enabled again.
    QVERIFY(!guitest::Apply(W()));
    QCOMPARE(session_->Errors.Messages,
             QStringList{QStringLiteral("Cannot open file mousse_1.jpg\nThe landscape on screen is kept.")});
    QVERIFY(!dlgProgress->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(W().ViewActive);
    QVERIFY(W().AsyncTimer1.Enabled());
    QCOMPARE(W().Landscape.get(), before);  // the landscape on screen stays, attached again
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), before);
    QCOMPARE(W().GLMaterialLibrary1.Count(), materials);  // nothing of the failed build joined them
    QVERIFY(W().btApply->isEnabled());
    QVERIFY(W().btExport->isEnabled());
    QVERIFY(!W().Building);
  }

  // With no landscape before it, the failed first build reports the missing image without the
  // "landscape on screen is kept" line seen after a failed later build.
  void missingImagesFailEveryLandCover() {
    WorkingFolder empty(false);
    W().ImageFolders = {""};
    W().ckTexture->setChecked(false);
    // The default texture is named by full path, so the only file that can be missing is a
    // land-cover image.
    W().edDefaultTexture->setText(session_->Folder.Path() + QStringLiteral("/nature073-Terre+Herbe.jpg"));
    QVERIFY(!guitest::FirstBuild(W(), 4));
    QCOMPARE(session_->Errors.Messages, QStringList{QStringLiteral("Cannot open file mousse_1.jpg")});
    // A failed first build is not retried by the next activation.
    QVERIFY(app::Guarded([&] { W().FormActivate(); }));
    // Still one message: the activation did not start a second build.
    QCOMPARE(session_->Errors.Messages.size(), 1);
  }

  // The seven images, and a default texture given by its bare name, are found
  // from any working folder: by the window and orvanta-gen run from the build
  // tree (the source's assets), by an installed orvanta-gen in
  // ../share/orvanta/textures beside it; an image found nowhere is named.
  void imagesFoundFromAnotherWorkingFolder() {
    // The images folder is later linked as the installed textures folder, so it must hold the
    // images; elsewhere is only the working directory orvanta-gen is started in.
    const WorkingFolder images;
    const WorkingFolder elsewhere(false);
    W().rgTextureQuality->SetItemIndex(3);  // "Realistic" samples the images
    QVERIFY(guitest::FirstBuild(W(), 4));
    W().ckTexture->setChecked(false);
    // With land cover off, this build needs only the default texture, found from its bare name.
    QVERIFY(guitest::Apply(W()));
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
    QCOMPARE(W().GLMaterialLibrary1.Count(), 1);  // "Default", from the bare name

    // Runs a given orvanta-gen from the other working folder at realistic quality and returns its
    // exit code with its standard error.
    auto gen = [&](const QString& program) {
      QProcess p;
      p.setWorkingDirectory(elsewhere.Path());
      p.start(program, {"--depth", "4", "--quality", "realistic", "--summary"});
      p.waitForFinished(120000);
      return std::pair{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    };
    // The build-tree program succeeds from that folder.
    QCOMPARE(gen(QStringLiteral(ORVANTA_GEN_PATH)).first, 0);

    // A temporary install layout, removed when the test ends: bin/orvanta-gen beside
    // share/orvanta, at first without a textures folder.
    const QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/orvanta")));
    const QString installed = prefix.filePath(QStringLiteral("bin/orvanta-gen"));
    QVERIFY(QFile::copy(QStringLiteral(ORVANTA_GEN_PATH), installed));
    // The copied binary has no textures beside it yet.
    const auto [missingCode, missingMessage] = gen(installed);
    // Refused before the build, saying where images are looked for.
    QCOMPARE(missingCode, 2);
    QVERIFY2(missingMessage.contains(QStringLiteral("mousse_1.jpg")) &&
                 missingMessage.contains(QStringLiteral("in none of the folders where images are looked for (the "
                                                        "working folder)")),
             qPrintable(missingMessage));
    // A symbolic link makes share/orvanta/textures the images folder; the same installed binary
    // must now succeed.
    QVERIFY(QFile::link(images.Path(), prefix.filePath(QStringLiteral("share/orvanta/textures"))));
    const auto [code, message] = gen(installed);
    QVERIFY2(code == 0, qPrintable(message));
  }

  // Two builds in a row each leave exactly one material called "Default", so a later build
  // replaces the material instead of adding another, and each time the texture image is loaded.
  void landCoverOffMakesOneDefaultMaterial() {
    QVERIFY(guitest::FirstBuild(W(), 4));
    W().ckTexture->setChecked(false);
    for (int build = 0; build < 2; ++build) {
      QVERIFY(guitest::Apply(W()));
      QCOMPARE(W().GLMaterialLibrary1.Count(), 1);
      QCOMPARE(QString::fromStdString(W().GLMaterialLibrary1.Material(0).Name), QStringLiteral("Default"));
      QCOMPARE(QString::fromStdString(W().Landscape->MaterialName), QStringLiteral("Default"));
      const platform::TBitmap24& image = W().GLMaterialLibrary1.Material(0).Material.Texture.Image;
      QVERIFY(!image.Empty());
    }
    QVERIFY(session_->Errors.Messages.isEmpty());
  }

  void missingDefaultTextureStopsApply() {
    QVERIFY(guitest::FirstBuild(W(), 4));
    W().ckTexture->setChecked(false);
    // A bare name found nowhere; the message quotes it as given.
    W().edDefaultTexture->setText(QStringLiteral("no-such-picture.png"));
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    const int materials = W().GLMaterialLibrary1.Count();
    QVERIFY(!guitest::Apply(W()));
    QCOMPARE(session_->Errors.Messages,
             QStringList{QStringLiteral("Could not open file: no-such-picture.png\nThe landscape on screen is kept.")});
    QCOMPARE(W().Landscape.get(), before);  // the new one never built, dropped
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), before);
    QCOMPARE(W().GLMaterialLibrary1.Count(), materials);  // no "Default" of the failed one
    QVERIFY(W().btApply->isEnabled());
    QVERIFY(W().ViewActive);  // the fly-over keeps running
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // Default pictures refused before Qt reads them, each with its reason. The
  // window stays as after any failed "Apply".
  void defaultPictureIsRefused_data() {
    // Each row gives how picture.png is made and the expected message, with %1 replaced by the
    // full path.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("too large") << "too large"
                               << "The picture %1 is too large: 16385 x 2 pixels, more than 16384 pixels a side";
    QTest::newRow("named pipe") << "named pipe" << "Could not open file: %1 (it is a named pipe, not a regular file)";
    QTest::newRow("folder") << "folder" << "Could not open file: %1 (it is a folder, not a file)";
  }
  void defaultPictureIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = session_->Folder.Path() + QStringLiteral("/picture.png");
    if (kind == QStringLiteral("too large")) {
      // One pixel wider than the 16384-pixel limit named in the message.
      QImage wide(16385, 2, QImage::Format_RGB32);
      wide.fill(Qt::darkGreen);
      QVERIFY(wide.save(path));
    } else if (kind == QStringLiteral("named pipe")) {
      // Read-write for the owner only; mkfifo returns 0 on success.
      QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
      // A folder that carries a picture's name.
      QVERIFY(QDir(session_->Folder.Path()).mkdir(QStringLiteral("picture.png")));
    }
    // A loader blocked on the pipe would never return: it is released after a
    // while, and the test fails on the message then.
    PipeReleaser releaser(path);
    QVERIFY(guitest::FirstBuild(W(), 4));
    W().ckTexture->setChecked(false);
    W().edDefaultTexture->setText(path);
    QVERIFY(!guitest::Apply(W()));
    QCOMPARE(session_->Errors.Messages,
             QStringList{message.arg(path) + QStringLiteral("\nThe landscape on screen is kept.")});
    QVERIFY(W().btApply->isEnabled());
    QVERIFY(!W().Building);
  }

  // Depth 25 is refused from its memory estimate, before any landscape of that depth is made.
  void depthTooLargeForMemoryIsReported() {
    QVERIFY(guitest::FirstBuild(W(), 4));
    const landscape::tGLFractalHDS* before = W().Landscape.get();
    W().seDepth->SetValue(25);
    QVERIFY(!guitest::Apply(W()));
    QCOMPARE(session_->Errors.Messages.size(), 1);
    // Refused from its estimate, before a landscape of that depth exists and
    // before the one on screen is touched.
    QVERIFY2(session_->Errors.Messages[0].startsWith(QStringLiteral("Not enough memory for a landscape of depth 25: about ")) &&
                 session_->Errors.Messages[0].endsWith(QStringLiteral(" GB available\nThe landscape on screen is kept.")),
             qPrintable(session_->Errors.Messages[0]));
    QCOMPARE(W().Landscape.get(), before);
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), before);
    QVERIFY(!W().Building);
    // The window stays usable: the next build works.
    W().seDepth->SetValue(4);
    // The same window then builds at depth 4 again, giving the 16-sample map and attaching it to
    // the renderer.
    QVERIFY(guitest::Apply(W()));
    QCOMPARE(W().Landscape->MapSize, 16);
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), W().Landscape.get());
  }

  // A build refused, failed or cancelled with a depth-7 landscape on screen
  // leaves that landscape drawn and exportable, and the next good build looks
  // like a first one.
  void failedBuildKeepsTheLandscapeOnScreen_data() {
    // Three ways for a later build to end without a new landscape: refused, failed, cancelled.
    QTest::addColumn<QString>("failure");
    QTest::newRow("depth too large for memory") << "depth";
    QTest::newRow("missing image") << "image";
    QTest::newRow("cancelled") << "cancel";
  }
  void failedBuildKeepsTheLandscapeOnScreen() {
    QFETCH(QString, failure);
    // The window is shown and exposed, so the frames ViewNow draws come from a real window and
    // count real triangles.
    W().Activated = false;
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
    QVERIFY(guitest::FirstBuild(W(), 7));
    const ViewAfterBuild first = ViewNow();
    QVERIFY(first.Triangles > 0);

    const landscape::tGLFractalHDS* kept = W().Landscape.get();
    // The heights are copied now, so afterwards the kept landscape can be shown to be unchanged
    // byte for byte.
    const QByteArray heights = guitest::HeightBytes(*kept);
    // Saved so the good build at the end can run with the original folders.
    const std::vector<std::string> folders = W().ImageFolders;
    // Kept for the whole test, so the "image" case looks only in an empty working folder.
    WorkingFolder empty(false);
    // Engaged only for the cancel case.
    std::optional<guitest::YieldHookOverride> cancelling;
    if (failure == QLatin1String("depth")) {
      W().seDepth->SetValue(25);
    } else if (failure == QLatin1String("image")) {
      W().ImageFolders = {""};
      W().tbRoughness->setValue(5);
    } else {
      W().tbRoughness->setValue(5);
      // The hook clicks Cancel and throws the way a real yield would, so the build unwinds from
      // its first yield.
      cancelling.emplace([] {
        dlgProgress->btCancel->click();
        app::ThrowIfCancelRequested();  // as the window's own yield does
      });
    }
    QCOMPARE(guitest::Apply(W()), failure == QLatin1String("cancel"));  // a cancel is no failure
    // Removed before the final build, which must run to its end.
    cancelling.reset();
    // A cancel shows no message; the other two show exactly one.
    QCOMPARE(session_->Errors.Messages.size(), failure == QLatin1String("cancel") ? 0 : 1);
    if (!session_->Errors.Messages.isEmpty())
      QVERIFY(session_->Errors.Messages[0].endsWith(QStringLiteral("\nThe landscape on screen is kept.")));
    QCOMPARE(W().Landscape.get(), kept);
    QCOMPARE(guitest::HeightBytes(*W().Landscape), heights);
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), kept);
    QVERIFY(W().btApply->isEnabled());
    QVERIFY(W().btExport->isEnabled());
    QVERIFY(app::Guarded([&] { W().FormActivate(); }));  // as when the message box closes
    const ViewAfterBuild after = ViewNow();
    QCOMPARE(after.Triangles, first.Triangles);  // the same landscape still drawn
    QCOMPARE(after.DepthOfView, first.DepthOfView);

    // Folders, depth and roughness are restored to the first build's values, so the final build
    // has the same inputs as the first.
    W().ImageFolders = folders;
    W().seDepth->SetValue(7);
    W().tbRoughness->setValue(app::PanelControlNamed("tbRoughness").Default);
    QVERIFY(guitest::Apply(W()));
    // The good build adds no message.
    QCOMPARE(session_->Errors.Messages.size(), failure == QLatin1String("cancel") ? 0 : 1);
    const ViewAfterBuild again = ViewNow();
    // Every view setting and the triangle count match the first build, so the failure left nothing
    // that changes a later build.
    QCOMPARE(again.DepthOfView, first.DepthOfView);
    QCOMPARE(again.FogStart, first.FogStart);
    QCOMPARE(again.FogEnd, first.FogEnd);
    QCOMPARE(again.QualityDistance, first.QualityDistance);
    QCOMPARE(again.FocalLength, first.FocalLength);
    QCOMPARE(again.Fog, first.Fog);
    QCOMPARE(again.Camera.x, first.Camera.x);
    QCOMPARE(again.Camera.y, first.Camera.y);
    QCOMPARE(again.Camera.z, first.Camera.z);
    QCOMPARE(again.Triangles, first.Triangles);
  }

  // "Cancel" stops a first build at depth 10 through the yield hook (meant
  // within a tenth of a second; bounded generously here, the time is printed),
  // is no failure, and leaves nothing of the build behind: with no landscape
  // before it, the view is empty.
  void cancelStopsABuildAndLeavesNothing() {
    W().Activated = true;
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
    // Depth 10 keeps the build running long enough for the timer below to fire during it.
    W().seDepth->SetValue(10);
    QElapsedTimer sinceCancel;
    std::string stepCancelled;
    // Runs from the event loop while the build yields. If the dialog is hidden or nothing is being
    // built, it does nothing and sinceCancel stays invalid, so the check after Apply reports that
    // the build ended first.
    QTimer::singleShot(500, dlgProgress, [&] {
      if (!dlgProgress->isVisible() || !W().LandscapeBeingBuilt) return;
      stepCancelled = W().LandscapeBeingBuilt->TaskName;
      // A real mouse click, as a user would give it.
      QTest::mouseClick(dlgProgress->btCancel, Qt::LeftButton);
      sinceCancel.start();
    });
    // Apply reports success: a cancel is no failure.
    QVERIFY(guitest::Apply(W()));
    QVERIFY2(sinceCancel.isValid(), "the build ended before the cancel");
    // Nanoseconds to milliseconds: from the click to Apply's return.
    const double ms = static_cast<double>(sinceCancel.nsecsElapsed()) / 1e6;
    qInfo("Cancelled during \"%s\"; the window was usable %.1f ms after the click", stepCancelled.c_str(), ms);
    QVERIFY(ms < 1000);
    QVERIFY2(session_->Errors.Messages.isEmpty(), qPrintable(session_->Errors.Messages.join('\n')));
    QVERIFY(!W().Landscape);
    // With nothing on screen before, the renderer has no height source and the library no
    // material.
    QCOMPARE(W().TerrainRenderer1.HeightDataSource(), nullptr);
    QCOMPARE(W().GLMaterialLibrary1.Count(), 0);
    QVERIFY(!app::Images.Moss && !app::Images.LightSand);  // the images released
    QVERIFY(!dlgProgress->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(W().ViewActive);
    QVERIFY(W().btApply->isEnabled());
    QVERIFY(!W().Building);
    // The window is usable: the next build runs to its end.
    W().seDepth->SetValue(4);
    QVERIFY(guitest::Apply(W()));
    QVERIFY(W().Landscape);
    QVERIFY(session_->Errors.Messages.isEmpty());
  }

  // The hook runs at every yield of the build, but the counter limits its work to the first one.
  void secondApplyDuringABuildIsRefused() {
    QVERIFY(guitest::FirstBuild(W(), 4));
    W().tbRoughness->setValue(7);
    const landscape::tGLFractalHDS* during = nullptr;
    bool applyEnabledDuring = true;
    int calls = 0;
    {
      guitest::YieldHookOverride hook([&] {
        if (calls++ != 0) return;
        during = W().LandscapeBeingBuilt;
        applyEnabledDuring = W().btApply->isEnabled();
        W().btApplyClick();  // as a click delivered from inside the build would
        W().tbAmplitude->setValue(90);  // a change during the build
      });
      QVERIFY(guitest::Apply(W()));
    }
    // At least one yield happened, so the hook's checks were made.
    QVERIFY(calls > 0);
    QVERIFY(!applyEnabledDuring);
    // The landscape on screen is the one being built at the first yield: the nested click started
    // no second build.
    QCOMPARE(W().Landscape.get(), during);  // the build that ran is the one on screen, no other started
    QVERIFY(!W().btApply->isEnabled());     // the build's end disables it
  }

  // Closing from inside the build is refused, and the window closes by itself once the build has
  // ended.
  void closingDuringABuildWaitsForItsEnd() {
    W().Activated = true;
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
    bool closedDuring = true;
    int calls = 0;
    {
      guitest::YieldHookOverride hook([&] {
        if (calls++ != 0) return;
        // close returns false when the close is refused.
        closedDuring = W().close();
      });
      QVERIFY(guitest::Apply(W()));
    }
    QVERIFY(!closedDuring);
    QVERIFY(W().isVisible());
    // QTRY_VERIFY keeps running the event loop until the window hides or its timeout passes.
    QTRY_VERIFY(!W().isVisible());  // closed once the build had ended
    QVERIFY(!W().ViewActive);
    // The build that ran during the close attempt is kept.
    QVERIFY(W().Landscape);
  }

  void progressDialogAsDesigned() {
    QCOMPARE(dlgProgress->windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(dlgProgress->size(), QSize(318, 96));  // a row for "Cancel" under the gauge
    QCOMPARE(dlgProgress->btCancel->text(), QStringLiteral("Cancel"));
    QVERIFY(!dlgProgress->btCancel->isEnabled());  // nothing to cancel
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(dlgProgress->minimumSize(), dlgProgress->maximumSize());
    QCOMPARE(dlgProgress->timTask.interval(), 1000);
    QVERIFY(!dlgProgress->timTask.isActive());
    dlgProgress->lblTask->setText(QStringLiteral("Landscape generation"));
    // Showing starts the one-second refresh timer and keeps the label set just before, with the
    // gauge at 0%.
    dlgProgress->ShowProgress();
    QVERIFY(dlgProgress->isVisible());
    QVERIFY(dlgProgress->timTask.isActive());
    QCOMPARE(dlgProgress->lblTask->text(), QStringLiteral("Landscape generation"));
    QCOMPARE(dlgProgress->ggTaskProgress->PercentText(), QStringLiteral("0%"));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Centred on the primary screen to within two pixels in all, allowing for rounding.
    QVERIFY((dlgProgress->geometry().center() - centre).manhattanLength() <= 2);
  }

  // The refresh is called directly instead of waiting for the one-second tick; here it copies the
  // task name and progress from the window's landscape.
  void progressDialogRefreshesAndResets() {
    QVERIFY(guitest::FirstBuild(W(), 4));
    W().Landscape->TaskName = "Rain erosion";
    W().Landscape->TaskProgress = 45;
    dlgProgress->lblTask->setText(QStringLiteral("Landscape generation"));
    dlgProgress->ShowProgress();
    dlgProgress->timTaskTimer();
    QCOMPARE(dlgProgress->lblTask->text(), QStringLiteral("Rain erosion"));
    QCOMPARE(dlgProgress->ggTaskProgress->PercentText(), QStringLiteral("45%"));
    // Closing stops the timer, clears the label and sets the gauge back to 0, so the next show
    // starts fresh.
    dlgProgress->close();
    QVERIFY(!dlgProgress->timTask.isActive());
    QVERIFY(dlgProgress->lblTask->text().isEmpty());
    QCOMPARE(dlgProgress->ggTaskProgress->Progress(), 0);
    dlgProgress->lblTask->setText(QStringLiteral("Landscape generation"));
    dlgProgress->ShowProgress();
    QCOMPARE(dlgProgress->ggTaskProgress->PercentText(), QStringLiteral("0%"));
    QCOMPARE(dlgProgress->lblTask->text(), QStringLiteral("Landscape generation"));
  }

  // Values below 0 show as 0 and values above 100 as 100, for both the stored progress and its
  // text.
  void gaugeClamps_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("below") << -5 << 0;
    QTest::newRow("inside") << 45 << 45;
    QTest::newRow("top") << 100 << 100;
    QTest::newRow("above") << 150 << 100;
  }
  void gaugeClamps() {
    QFETCH(int, value);
    QFETCH(int, shown);
    dlgProgress->ggTaskProgress->SetProgress(value);
    QCOMPARE(dlgProgress->ggTaskProgress->Progress(), shown);
    // The text is the clamped number followed by a percent sign, e.g. 150 gives "100%".
    QCOMPARE(dlgProgress->ggTaskProgress->PercentText(), QString::number(shown) + '%');
  }

  void pickingADefaultTextureOnlyFillsTheBox() {
    W().btApply->setEnabled(false);  // as after a build
    // The picker is replaced by a function, so no file dialog opens during the test.
    W().PickPictureFile = [] { return QStringLiteral("/pictures/grass.png"); };
    W().btDefaultTexture->click();
    QCOMPARE(W().edDefaultTexture->text(), QStringLiteral("/pictures/grass.png"));
    // Filling the box does not enable Apply.
    QVERIFY(!W().btApply->isEnabled());
    // An empty string stands for a cancelled pick; the double click on the box below must leave
    // the earlier path there.
    W().PickPictureFile = [] { return QString(); };  // cancelled
    QTest::mouseDClick(W().edDefaultTexture, Qt::LeftButton);
    QCOMPARE(W().edDefaultTexture->text(), QStringLiteral("/pictures/grass.png"));
  }
};

// QTEST_MAIN makes the application and runs each slot; the moc include supplies the code for the
// Q_OBJECT class declared in this file.
QTEST_MAIN(ApplyTest)
#include "gui_apply_test.moc"
