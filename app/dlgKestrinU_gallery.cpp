// The main window's seed gallery: "Seeds…" under the Seed box opens the
// dialog of the twelve seeds after the panel's, built beside the view by the
// window's build worker; the seed picked goes into the Seed box as one step
// of the undo history.
#include <QSlider>
#include <QToolButton>

#include "app/dlgKestrinU.h"
#include "app/dlgSeedGalleryU.h"
#include "app/error_report.h"
#include "app/picture_loader.h"
#include "app/spin_edit.h"

void TdlgKestrin::ConnectSeedGallery() {
  // The button stands where the layout table puts it; its key and handler are the window's.
  const QKeySequence shortcut(Qt::CTRL | Qt::Key_G);
  btSeeds->setShortcut(shortcut);
  btSeeds->setToolTip(btSeeds->toolTip() + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                      QStringLiteral(")"));
  connect(btSeeds, &QToolButton::clicked, this, [this] { app::Guarded([this] { btSeedsClick(); }); });
  RunSeedGallery = [](TdlgSeedGallery& dialog) { dialog.exec(); };
}

app::StandaloneLandscape::Sources TdlgKestrin::WorkerBuildSources(const app::PanelSettings& settings) const {
  app::StandaloneLandscape::Sources sources{.ImageFolders = ImageFolders, .Images = app::ImageLoading::EveryBuild};
  if (!settings.LandCover) {
    // The picture is read here, on the window's thread, before any build:
    // a file that cannot be read is reported at once, and the worker only
    // copies the pixels.
    auto pixels = std::make_shared<const platform::TBitmap24>(app::LoadPictureBitmap(DefaultTexturePath()));
    sources.DefaultTexture = [pixels] { return *pixels; };
  }
  return sources;
}

void TdlgKestrin::btSeedsClick() {
  if (Building || Exporting) return;
  // The gallery's builds take the worker; live ones wait for the next change.
  StopBuildsBesideView();
  const app::PanelSettings settings = ReadPanelSettings();
  TdlgSeedGallery dialog(this, Worker, settings, WorkerBuildSources(settings));
  if (RunSeedGallery) RunSeedGallery(dialog);
  if (!dialog.PickedSeed) return;
  {
    // The pick is one step of the undo history, whatever it sets.
    const QuietControls quiet(*this);
    seSeed->SetValue(*dialog.PickedSeed);  // as typed: marks the change, "Apply" enabled
  }
  RecordControlStep(QStringLiteral("Seed picked"));
  DummyTrackbar->setFocus();
  if (dialog.ApplyPicked) btApplyClick();
}
