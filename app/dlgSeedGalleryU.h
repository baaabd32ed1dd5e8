#pragma once
// The seed gallery of "Seeds…": the landscapes of the twelve seeds after the
// panel's seed, four by three, each shown as its map picture as soon as the
// build worker has made it, with its seed under it. "Previous" and "Next"
// (Page Up, Page Down) show the twelve before or after; the arrow keys move
// the highlight; a click or Enter picks the seed, a double click picks it and
// asks for it to be applied. Closing the dialog, however it closes, cancels
// its builds and waits for the worker to end them.
#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <optional>

#include "app/core/seed_gallery.h"

class QLabel;
class QPushButton;
class QFrame;

class TdlgSeedGallery : public QDialog {
 public:
  // Shows the page after panel.Seed, built by worker from sources; panel's
  // other settings apply to every picture.
  TdlgSeedGallery(QWidget* parent, app::BuildWorker& worker, const app::PanelSettings& panel,
                  app::StandaloneLandscape::Sources sources);
  ~TdlgSeedGallery() override;

  QPushButton* btPrevious;
  QPushButton* btNext;
  std::array<QFrame*, app::kGalleryPictures> cells;
  std::array<QLabel*, app::kGalleryPictures> pictures;
  std::array<QLabel*, app::kGalleryPictures> seedLabels;

  // The seed picked (the dialog is then accepted), and whether the pick asks
  // for the landscape to be built at once (a double click).
  std::optional<std::int32_t> PickedSeed;
  bool ApplyPicked = false;

  // The seeds on show, in picture order, and the highlighted picture.
  std::int32_t SeedAt(int k) const { return page_[static_cast<std::size_t>(k)].Seed; }
  int Highlighted() const { return highlighted_; }
  // How many pictures of the page are on show.
  int PicturesShown() const;

  void ShowNextPage();
  void ShowPreviousPage();
  // Moves the highlight by columns and rows, staying on the page.
  void MoveHighlight(int columns, int rows);
  // Picks the seed of picture k; apply as a double click asks.
  void Pick(int k, bool apply);

  // Cancels the builds and waits for them to end before closing.
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage(std::int32_t base);
  // Picture k of page generation has been built (or failed, or was cancelled).
  void PictureDone(int k, unsigned generation);
  void UpdateHighlight();
  void StopBuilds();

  app::BuildWorker& worker_;
  app::PanelSettings panel_;
  app::StandaloneLandscape::Sources sources_;
  std::int32_t base_ = 0;
  std::array<app::GalleryPicture, app::kGalleryPictures> page_;
  std::array<bool, app::kGalleryPictures> shown_{};
  unsigned generation_ = 0;  // counts the pages shown: a late picture of an earlier page is dropped
  int highlighted_ = 0;
  QTimer clickTimer_;  // a click on a picture waits this long for a double click
};
