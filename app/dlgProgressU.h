#pragma once
// The progress dialog: a small modeless window that names the build step under
// way and shows its percentage, copied from the landscape once a second.
#include <QDialog>
#include <QTimer>

class QLabel;

namespace app {
class TGauge;
}

class TdlgProgress : public QDialog {
 public:
  explicit TdlgProgress(QWidget* parent = nullptr);

  QLabel* lblTask;
  app::TGauge* ggTaskProgress;
  QTimer timTask;

  // Shows the dialog (modeless) centred on the screen, then starts timTask. The
  // caller sets lblTask's text first.
  void ShowProgress();
  // Copies the main window's landscape's TaskName and TaskProgress.
  void timTaskTimer();
  // Runs whenever the dialog is hidden: stops timTask, empties lblTask, gauge 0.
  void FormHide();

 protected:
  void hideEvent(QHideEvent* event) override;
};

// The single instance, created hidden at program start right after the main window.
extern TdlgProgress* dlgProgress;
