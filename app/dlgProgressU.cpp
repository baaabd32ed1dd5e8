#include "app/dlgProgressU.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "app/gauge.h"

TdlgProgress* dlgProgress = nullptr;

TdlgProgress::TdlgProgress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgProgress"));
  setWindowTitle(QStringLiteral("Progress"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(318, 63);

  lblTask = new QLabel(this);
  lblTask->setObjectName(QStringLiteral("lblTask"));
  lblTask->setGeometry(8, 8, 305, 13);
  lblTask->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

  ggTaskProgress = new app::TGauge(this);
  ggTaskProgress->setObjectName(QStringLiteral("ggTaskProgress"));
  ggTaskProgress->setGeometry(8, 32, 305, 20);

  timTask.setInterval(1000);
  connect(&timTask, &QTimer::timeout, this, [this] { app::Guarded([this] { timTaskTimer(); }); });
}

void TdlgProgress::ShowProgress() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  timTask.start();
}

void TdlgProgress::timTaskTimer() {
  const landscape::tGLFractalHDS* landscape = dlgKestrin ? dlgKestrin->Landscape.get() : nullptr;
  if (!landscape) return;
  lblTask->setText(QString::fromStdString(landscape->TaskName));
  ggTaskProgress->SetProgress(landscape->TaskProgress);
}

void TdlgProgress::FormHide() {
  timTask.stop();
  lblTask->clear();
  ggTaskProgress->SetProgress(0);
}

void TdlgProgress::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  app::Guarded([this] { FormHide(); });
}
