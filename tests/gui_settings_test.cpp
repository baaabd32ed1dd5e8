// Settings files in the window: a file saved there rebuilds the same
// landscape in a fresh window started with it and in orvanta-gen; opening one
// sets the controls without building; a refused one changes nothing.
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <fstream>
#include <memory>

#include "app/core/settings_file.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "export/texture_png.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"

using guitest::ErrorCapture;
using guitest::FileBytes;
using guitest::Program;
using guitest::WorkingFolder;

// init gives each test a fresh folder, program and error capture; cleanup destroys them in reverse
// order, so the program is gone before its folder is removed.
class SettingsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<WorkingFolder> folder_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<ErrorCapture> errors_;
  // After Restart this is the new program's window, so a reference taken earlier must not be kept
  // across a restart.
  TdlgKestrin& W() { return program_->Window(); }
  QString InFolder(const char* name) const { return folder_->Path() + QLatin1Char('/') + QLatin1String(name); }
  // The program closed and started again, as a fresh process would be.
  void Restart() {
    // Resetting first destroys the old program before the new one is constructed, so two never
    // exist at once.
    program_.reset();
    program_ = std::make_unique<Program>();
  }

 private slots:
  void init() {
    folder_ = std::make_unique<WorkingFolder>();
    program_ = std::make_unique<Program>();
    errors_ = std::make_unique<ErrorCapture>();
  }
  void cleanup() {
    errors_.reset();
    program_.reset();
    folder_.reset();
  }

  // Non-default controls are saved through the button. A restarted window that opens the file at
  // start must hold the same settings and build from them. The separate generator program, given
  // the same file, must write identical height bytes and an identical texture PNG.
  void savedFileRebuildsTheSameLandscapeInAFreshWindowAndInOrvantaGen() {
    W().seDepth->SetValue(5);
    W().seSeed->SetValue(-31);
    W().tbRoughness->setValue(6);
    W().ckCyclic->setChecked(false);
    W().tbSunHeight->setValue(6);
    W().tbTextureScale->setValue(1);  // "Realistic", reading the images, stays chosen
    W().ckIsometric->setChecked(false);
    W().tbScaleY->setValue(7);
    W().tbFocalLength->setValue(70);
    const QString path = InFolder("mine.json");
    // The button asks this function for its path instead of showing a dialog.
    W().PickSettingsFileToSave = [&] { return path; };
    // Guarded reports whether the click went through; the refused-file test below expects false.
    QVERIFY(app::Guarded([&] { W().btSaveSettingsClick(); }));
    const app::KeptSettings saved = W().ReadKeptSettings();

    // `orvanta mine.json`: opened at start, used by the first build.
    Restart();
    QVERIFY(app::Guarded([&] { W().OpenStartFiles({path}); }));
    QVERIFY(W().ReadKeptSettings() == saved);
    QVERIFY(app::Guarded([&] { W().FormActivate(); }));
    QVERIFY2(errors_->Messages.isEmpty(), qPrintable(errors_->Messages.join('\n')));
    // Depth 5 was saved, and the built map size is 32.
    QCOMPARE(W().Landscape->MapSize, 32);
    QCOMPARE(W().SceneViewer1->Camera.FocalLength, 70.0f);
    QCOMPARE(W().SceneViewer1->DummyCubeScale.y, 7.0f);
    const QString windowTexture = InFolder("window.png");
    // Written from the window's landscape and material library, so it can be compared byte for
    // byte with the generator's PNG.
    exporting::WriteTexturePng(QFile::encodeName(windowTexture).toStdString(), *W().Landscape,
                               W().GLMaterialLibrary1);

    QProcess gen;
    gen.start(QStringLiteral(ORVANTA_GEN_PATH), {"--settings", path, "--heights", InFolder("gen.f32"), "--texture",
                                                 InFolder("gen.png")});
    // Waits up to 120 seconds; on timeout this returns false and the test fails instead of
    // hanging.
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
    QVERIFY(guitest::HeightBytes(*W().Landscape) == FileBytes(InFolder("gen.f32")));
    QVERIFY(FileBytes(windowTexture) == FileBytes(InFolder("gen.png")));
  }

  // Opening must load every panel control, warn about unknown entries, enable Apply and leave the
  // current landscape in place.
  void openingSetsEveryControlAndEnablesApplyWithoutBuilding() {
    W().rgTextureQuality->SetItemIndex(0);  // a quick first build
    QVERIFY(guitest::FirstBuild(W(), 4));
    const landscape::tGLFractalHDS* built = W().Landscape.get();
    QVERIFY(!W().btApply->isEnabled());

    app::KeptSettings chosen;
    for (const app::PanelControl& c : app::kPanelControls)
      chosen.SetPosition(c, static_cast<int>(c.Default == c.Highest() ? c.Lowest() : c.Highest()));
    chosen.DefaultTexture = "elsewhere/grass.png";
    nlohmann::ordered_json file = app::SettingsJson(chosen);
    // An unknown entry the loader must skip with a warning rather than refuse.
    file["colour"] = "green";
    const QString path = InFolder("chosen.json");
    // The temporary stream is flushed and closed at the end of this statement, before the button
    // opens the file.
    std::ofstream(QFile::encodeName(path).toStdString()) << file.dump(2);

    QStringList warnings;
    W().ShowWarning = [&](const QString& message) { warnings << message; };
    W().PickSettingsFileToOpen = [&] { return path; };
    QVERIFY(app::Guarded([&] { W().btOpenSettingsClick(); }));
    QVERIFY(W().ReadKeptSettings() == chosen);
    QCOMPARE(warnings, QStringList{path + QStringLiteral(": unknown entry \"colour\" ignored")});
    QVERIFY(W().btApply->isEnabled());
    QCOMPARE(W().Landscape.get(), built);  // nothing was built
    // The equality shows the checkbox handler ran when the opened value was set.
    QVERIFY(W().grpDefaultTexture->isHidden() == W().ckTexture->isChecked());  // its handler ran
  }

  // A file with one out-of-range value is refused whole, so depth 5 is not applied either. The
  // error names the path, entry, value and range. At start, the refused file leaves the defaults
  // for the first build.
  void aRefusedFileChangesNothingAndAtStartTheDefaultsBuild() {
    const QString path = InFolder("bad.json");
    std::ofstream(QFile::encodeName(path).toStdString())
        << R"({"format": "orvanta-settings", "version": 1, "depth": 5, "sea-level": 11})";
    const QString message = path + QStringLiteral(": \"sea-level\" is 11, outside its range 0..10");

    W().tbRoughness->setValue(7);
    // Roughness and Apply are changed from their starting state so the test can show that the
    // refusal leaves both as they were.
    W().btApply->setEnabled(false);
    const app::KeptSettings before = W().ReadKeptSettings();
    W().PickSettingsFileToOpen = [&] { return path; };
    QVERIFY(!app::Guarded([&] { W().btOpenSettingsClick(); }));
    QCOMPARE(errors_->Messages, QStringList{message});
    QVERIFY(W().ReadKeptSettings() == before);
    QVERIFY(!W().btApply->isEnabled());

    Restart();
    errors_->Messages.clear();
    QVERIFY(!app::Guarded([&] { W().OpenStartFiles({path}); }));
    QCOMPARE(errors_->Messages, QStringList{message});
    W().rgTextureQuality->SetItemIndex(0);  // a quick build; everything else at its default
    QVERIFY(app::Guarded([&] { W().FormActivate(); }));
    // The map size is 128, not the 32 that depth 5 gives, which shows the refused file's depth was
    // not applied.
    QCOMPARE(W().Landscape->MapSize, 128);
    QCOMPARE(W().Landscape->SeaLevel(), -12.0f);
  }
};

QTEST_MAIN(SettingsTest)
#include "gui_settings_test.moc"
