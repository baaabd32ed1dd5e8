#pragma once
// The progress dialog: a small modeless window that names the build step under
// way and shows its percentage, copied from the landscape once a second, with
// a "Cancel" button for the operation it shows.
#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;

namespace app {
class TGauge;
}

class TdlgProgress : public QDialog {
 public:
  explicit TdlgProgress(QWidget* parent = nullptr);

  QLabel* lblTask;
  app::TGauge* ggTaskProgress;
  QPushButton* btCancel;
  QTimer timTask;

  // What "Cancel", Escape and the dialog's close button do while it is shown:
  // ask the operation to stop (the operation itself closes the dialog when it
  // has stopped). Empty: the operation cannot be cancelled and "Cancel" is
  // disabled. Set by the caller before ShowProgress; hiding clears it.
  std::function<void()> OnCancel;

  // Shows the dialog (modeless) centred on the screen, then starts timTask. The
  // caller sets lblTask's text and OnCancel first.
  void ShowProgress();
  // Copies TaskName and TaskProgress of the main window's landscape at work.
  void timTaskTimer();
  // Asks for the stop once: "Cancel" is disabled afterwards.
  void btCancelClick();
  // Runs whenever the dialog is hidden: stops timTask, empties lblTask, gauge
  // 0, forgets OnCancel.
  void FormHide();

 protected:
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// The single instance, created hidden at program start right after the main window.
extern TdlgProgress* dlgProgress;
