// The main window's seed gallery: "Seeds…" beside the Seed box opens the
// dialog of the twelve seeds after the panel's, built beside the view by the
// window's build worker; the seed picked goes into the Seed box.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>

#include "app/dlgKestrinU.h"
#include "app/dlgSeedGalleryU.h"
#include "app/error_report.h"
#include "app/picture_loader.h"
#include "app/spin_edit.h"
#include "app/strip_button.h"

void TdlgKestrin::AddSeedGalleryButton() {
  // Beside the Seed box, in its cell of the group's grid.
  auto* grid = qobject_cast<QGridLayout*>(seSeed->parentWidget()->layout());
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(grid->indexOf(seSeed), &row, &column, &rowSpan, &columnSpan);
  grid->removeWidget(seSeed);
  auto* box = new QWidget(seSeed->parentWidget());
  auto* pair = new QHBoxLayout(box);
  pair->setContentsMargins(0, 0, 0, 0);
  pair->setSpacing(2);
  btSeeds = app::NewStripButton(box, "btSeeds", QStringLiteral("Seeds…"), QKeySequence(Qt::CTRL | Qt::Key_G),
                                QStringLiteral("Pictures of the landscapes of the next twelve seeds, to pick one"));
  seSeed->setParent(box);
  pair->addWidget(seSeed);
  pair->addWidget(btSeeds);
  grid->addWidget(box, row, column, rowSpan, columnSpan);
  connect(btSeeds, &QPushButton::clicked, this, [this] { app::Guarded([this] { btSeedsClick(); }); });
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
  seSeed->SetValue(*dialog.PickedSeed);  // as typed: marks the change, "Apply" enabled
  DummyTrackbar->setFocus();
  if (dialog.ApplyPicked) btApplyClick();
}
