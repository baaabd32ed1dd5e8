/*
 * Implements a modeless progress window that, once ShowProgress runs, polls the landscape at work
 * once a second and copies its task name and percentage into the label and gauge. The Cancel
 * button, Escape and a user close all go through btCancelClick, which disables the button before
 * calling OnCancel, so a stop is requested at most once per showing. Hiding resets the label, the
 * gauge and OnCancel in FormHide, so the caller sets them again before each ShowProgress. Each
 * handler runs under app::Guarded, so an exception is reported instead of reaching the event loop.
 */
#include "app/dlgProgressU.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "app/gauge.h"

TdlgProgress* dlgProgress = nullptr;

namespace {

// The task label and the gauge, then a row for "Cancel" under them.
constexpr int kClientWidth = 318;
constexpr int kClientHeight = 96;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 62;

}  // namespace

TdlgProgress::TdlgProgress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgProgress"));
  setWindowTitle(QStringLiteral("Progress"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(kClientWidth, kClientHeight);

  lblTask = new QLabel(this);
  lblTask->setObjectName(QStringLiteral("lblTask"));
  lblTask->setGeometry(8, 8, 305, 13);
  lblTask->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

  ggTaskProgress = new app::TGauge(this);
  ggTaskProgress->setObjectName(QStringLiteral("ggTaskProgress"));
  ggTaskProgress->setGeometry(8, 32, 305, 20);

  btCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  // (318 - 75) / 2 = 121 puts the button's left edge so that it is centred in the client width.
  btCancel->setGeometry((kClientWidth - kButtonWidth) / 2, kButtonTop, kButtonWidth, kButtonHeight);
  // Stays disabled until ShowProgress knows whether OnCancel holds a callable.
  btCancel->setEnabled(false);
  btCancel->setAutoDefault(false);
  connect(btCancel, &QPushButton::clicked, this, [this] { app::Guarded([this] { btCancelClick(); }); });

  // 1000 ms gives the once-a-second copy from the landscape.
  timTask.setInterval(1000);
  connect(&timTask, &QTimer::timeout, this, [this] { app::Guarded([this] { timTaskTimer(); }); });
}

void TdlgProgress::ShowProgress() {
  // With no primary screen the dialog keeps its current position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  btCancel->setEnabled(static_cast<bool>(OnCancel));
  show();
  // The timer starts after the dialog is shown, so the caller's label text stays until the first
  // tick one second later.
  timTask.start();
}

void TdlgProgress::timTaskTimer() {
  // With no main dialog or no landscape at work, the label and gauge keep what they show.
  const landscape::tGLFractalHDS* landscape = dlgKestrin ? dlgKestrin->LandscapeAtWork() : nullptr;
  if (!landscape) return;
  lblTask->setText(QString::fromStdString(landscape->TaskName));
  ggTaskProgress->SetProgress(landscape->TaskProgress);
}

void TdlgProgress::btCancelClick() {
  // The enabled check makes a second click, Escape or close a no-op; the button is disabled before
  // OnCancel runs, so a call back into here from OnCancel also returns.
  if (!OnCancel || !btCancel->isEnabled()) return;
  btCancel->setEnabled(false);
  OnCancel();
}

void TdlgProgress::FormHide() {
  timTask.stop();
  lblTask->clear();
  ggTaskProgress->SetProgress(0);
  OnCancel = nullptr;
  btCancel->setEnabled(false);
}

void TdlgProgress::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // The base handler runs first; the reset then runs guarded, so its failure is reported instead
  // of escaping.
  app::Guarded([this] { FormHide(); });
}

void TdlgProgress::keyPressEvent(QKeyEvent* event) {
  // Escape cancels what the dialog shows instead of hiding it mid-way.
  if (event->key() == Qt::Key_Escape && OnCancel) {
    app::Guarded([this] { btCancelClick(); });
    return;
  }
  QDialog::keyPressEvent(event);
}

void TdlgProgress::closeEvent(QCloseEvent* event) {
  // The user closing the dialog cancels, and the dialog stays until the
  // operation has stopped; the operation's own close goes through.
  if (event->spontaneous() && OnCancel) {
    app::Guarded([this] { btCancelClick(); });
    // Ignoring the event keeps the window open until the operation hides it.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
