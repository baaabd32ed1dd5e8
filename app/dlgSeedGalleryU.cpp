/*
 * Shows a grid of picture cells, each a map picture and its seed, filled one page at a time.
 * ShowPage hands the page to the build worker, and each finished picture comes back on the GUI
 * thread as a queued call to PictureDone. A generation counter, raised for each page and on
 * closing, lets PictureDone drop results that belong to an earlier page. Keys and clicks move
 * highlighted_; Pick records PickedSeed and ApplyPicked and accepts. Both done and the destructor
 * cancel every worker job and wait for it, so the worker's callbacks, which capture this, have
 * ended before the dialog goes.
 */
#include "app/dlgSeedGalleryU.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/core/cancellation.h"

namespace {

constexpr int kCellMargin = 3;

}  // namespace

TdlgSeedGallery::TdlgSeedGallery(QWidget* parent, app::BuildWorker& worker, const app::PanelSettings& panel,
                                 app::StandaloneLandscape::Sources sources)
    : QDialog(parent), worker_(worker), panel_(panel), sources_(std::move(sources)) {
  setObjectName(QStringLiteral("dlgSeedGallery"));
  setWindowTitle(QStringLiteral("Seeds"));
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  for (int k = 0; k < app::kGalleryPictures; ++k) {
    auto* cell = new QFrame(this);
    cell->setObjectName(QStringLiteral("cell%1").arg(k));
    auto* inside = new QVBoxLayout(cell);
    inside->setContentsMargins(kCellMargin, kCellMargin, kCellMargin, kCellMargin);
    inside->setSpacing(2);
    auto* picture = new QLabel(cell);
    picture->setFixedSize(app::kGalleryPictureSide, app::kGalleryPictureSide);
    picture->setAlignment(Qt::AlignCenter);
    // Routes clicks and double clicks on each picture to eventFilter.
    picture->installEventFilter(this);
    auto* seed = new QLabel(cell);
    seed->setAlignment(Qt::AlignHCenter);
    inside->addWidget(picture);
    inside->addWidget(seed);
    cells[static_cast<std::size_t>(k)] = cell;
    pictures[static_cast<std::size_t>(k)] = picture;
    seedLabels[static_cast<std::size_t>(k)] = seed;
    // k / columns gives the row and k % columns the column; with four columns, picture 5 lands at
    // row 1, column 1.
    grid->addWidget(cell, k / app::kGalleryColumns, k % app::kGalleryColumns);
  }
  column->addLayout(grid);
  auto* strip = new QHBoxLayout;
  btPrevious = new QPushButton(QStringLiteral("Previous"), this);
  btPrevious->setToolTip(QStringLiteral("The twelve seeds before (Page Up)"));
  btNext = new QPushButton(QStringLiteral("Next"), this);
  btNext->setToolTip(QStringLiteral("The twelve seeds after (Page Down)"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Enter picks the highlighted seed; no button takes it.
  for (QPushButton* b : {btPrevious, btNext, close}) {
    b->setAutoDefault(false);
    // Without focus the buttons leave the arrow keys, Page Up, Page Down and Enter to the dialog's
    // keyPressEvent.
    b->setFocusPolicy(Qt::NoFocus);
  }
  strip->addWidget(btPrevious);
  strip->addWidget(btNext);
  strip->addStretch(1);
  strip->addWidget(close);
  column->addLayout(strip);
  connect(btPrevious, &QPushButton::clicked, this, [this] { ShowPreviousPage(); });
  connect(btNext, &QPushButton::clicked, this, [this] { ShowNextPage(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  setFocusPolicy(Qt::StrongFocus);
  clickTimer_.setSingleShot(true);
  // Fires only when a click was not followed by a double click; it picks without asking for the
  // seed to be applied.
  connect(&clickTimer_, &QTimer::timeout, this, [this] { Pick(highlighted_, false); });
  ShowPage(panel_.Seed);
}

// Also waits for the worker when the dialog is deleted without going through done.
TdlgSeedGallery::~TdlgSeedGallery() { StopBuilds(); }

// Counts only pictures that arrived for the current page; failed and cancelled ones stay false.
int TdlgSeedGallery::PicturesShown() const {
  int n = 0;
  for (bool s : shown_) n += s ? 1 : 0;
  return n;
}

void TdlgSeedGallery::ShowNextPage() { ShowPage(app::NextGalleryBase(base_)); }
void TdlgSeedGallery::ShowPreviousPage() { ShowPage(app::PreviousGalleryBase(base_)); }

void TdlgSeedGallery::ShowPage(std::int32_t base) {
  base_ = base;
  // The new generation is taken before the page is submitted, so every callback from the old page
  // compares unequal in PictureDone.
  const unsigned generation = ++generation_;
  shown_.fill(false);
  for (int k = 0; k < app::kGalleryPictures; ++k) {
    // Clearing also removes a "Failed" text and its tooltip from the previous page.
    pictures[static_cast<std::size_t>(k)]->clear();
    pictures[static_cast<std::size_t>(k)]->setToolTip({});
    // The seeds are written at once; the pictures follow as they are built.
    seedLabels[static_cast<std::size_t>(k)]->setText(QString::number(app::GallerySeed(base, k)));
  }
  // The worker tells of each picture from its own thread; the picture is
  // shown on this one. The dialog waits for the worker before it goes, so the
  // call never outlives it.
  page_ = app::SubmitGalleryPage(worker_, panel_, base, sources_, [this, generation](int k) {
    // The queued call with this as context moves the work from the worker's thread to the dialog's
    // thread.
    QMetaObject::invokeMethod(this, [this, k, generation] { PictureDone(k, generation); }, Qt::QueuedConnection);
  });
  // The highlighted index carries over from page to page.
  UpdateHighlight();
}

void TdlgSeedGallery::PictureDone(int k, unsigned generation) {
  if (generation != generation_) return;
  app::GalleryPicture& picture = page_[static_cast<std::size_t>(k)];
  QLabel* label = pictures[static_cast<std::size_t>(k)];
  // The outcome of TakeResult decides the cell: a cancellation leaves it empty, and any other
  // exception shows "Failed" with the message as its tooltip.
  try {
    picture.Job->TakeResult();  // the landscape itself is not needed: its picture is
  } catch (const app::OperationCancelled&) {
    return;
  } catch (const std::exception& e) {
    label->setText(QStringLiteral("Failed"));
    label->setToolTip(QString::fromStdString(e.what()));
    return;
  }
  const app::MapPicture& map = *picture.Picture;
  // The image wraps map.Rgb without copying it, three bytes per pixel, so a row 64 pixels wide
  // takes 192 bytes.
  const QImage image(map.Rgb.data(), map.Width, map.Height, map.Width * 3, QImage::Format_RGB888);
  label->setPixmap(QPixmap::fromImage(image));  // copies the pixels
  shown_[static_cast<std::size_t>(k)] = true;
}

void TdlgSeedGallery::MoveHighlight(int columns, int rows) {
  // The highlight is clamped, not wrapped: from the last column, moving right keeps it there.
  const int column = std::clamp(highlighted_ % app::kGalleryColumns + columns, 0, app::kGalleryColumns - 1);
  const int row = std::clamp(highlighted_ / app::kGalleryColumns + rows, 0, app::kGalleryRows - 1);
  highlighted_ = row * app::kGalleryColumns + column;
  UpdateHighlight();
}

void TdlgSeedGallery::UpdateHighlight() {
  // The selector names a single cell by object name; a bare QFrame selector would also frame the
  // labels inside, since QLabel derives from QFrame.
  for (int k = 0; k < app::kGalleryPictures; ++k)
    cells[static_cast<std::size_t>(k)]->setStyleSheet(
        k == highlighted_ ? QStringLiteral("QFrame#cell%1 { border: 2px solid palette(highlight); }").arg(k)
                          : QStringLiteral("QFrame#cell%1 { border: 2px solid transparent; }").arg(k));
}

void TdlgSeedGallery::Pick(int k, bool apply) {
  highlighted_ = k;
  // SeedAt reads page_, which SubmitGalleryPage filled for the page on show.
  PickedSeed = SeedAt(k);
  ApplyPicked = apply;
  accept();
}

void TdlgSeedGallery::StopBuilds() { worker_.CancelAllAndWait(); }

void TdlgSeedGallery::done(int result) {
  // Stopping the timer first means a pending single click cannot pick after the dialog has closed.
  clickTimer_.stop();
  StopBuilds();
  ++generation_;  // pictures still on their way are not shown
  QDialog::done(result);
}

void TdlgSeedGallery::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: MoveHighlight(-1, 0); return;
    case Qt::Key_Right: MoveHighlight(1, 0); return;
    case Qt::Key_Up: MoveHighlight(0, -1); return;
    case Qt::Key_Down: MoveHighlight(0, 1); return;
    case Qt::Key_PageUp: ShowPreviousPage(); return;
    case Qt::Key_PageDown: ShowNextPage(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: Pick(highlighted_, false); return;
    // Other keys, Escape among them, go to QDialog, which rejects on Escape and so reaches done.
    default: QDialog::keyPressEvent(event);
  }
}

bool TdlgSeedGallery::eventFilter(QObject* watched, QEvent* event) {
  for (int k = 0; k < app::kGalleryPictures; ++k) {
    if (watched != pictures[static_cast<std::size_t>(k)]) continue;
    if (event->type() == QEvent::MouseButtonDblClick) {
      // The press before a double click started the timer; stopping it keeps that single-click
      // pick from also firing.
      clickTimer_.stop();
      Pick(k, true);
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // A click picks once the time for a double click has passed without one.
      highlighted_ = k;
      UpdateHighlight();
      clickTimer_.start(QApplication::doubleClickInterval());
      return true;
    }
  }
  // Events of objects other than the picture labels pass on unchanged.
  return QDialog::eventFilter(watched, event);
}
