// The main window's "Export…": the dialog, then the built landscape's files
// written under the progress dialog, cancellable like a build.
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/core/cancellation.h"
#include "app/dlgExportU.h"
#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "app/strip_button.h"

namespace {

// How long the strip says what an export wrote.
constexpr int kExportNoteMs = 5000;

}  // namespace

void TdlgKestrin::AddExportButton(QHBoxLayout* strip) {
  // What the last export wrote, beside the camera position (the strip's
  // first widget).
  lblStatus = new QLabel(Panel1);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  strip->insertWidget(1, lblStatus);
  statusShown_.setSingleShot(true);
  connect(&statusShown_, &QTimer::timeout, lblStatus, &QLabel::clear);

  btExport = app::NewStripButton(Panel1, "btExport", QStringLiteral("Export…"), QKeySequence(Qt::CTRL | Qt::Key_E),
                                 QStringLiteral("Write the landscape's heightmaps, maps, texture and meshes"));
  strip->addWidget(btExport, 0, Qt::AlignRight | Qt::AlignBottom);
  connect(btExport, &QPushButton::clicked, this, [this] { app::Guarded([this] { btExportClick(); }); });
  UpdateExportButton();

  // The first export goes into a folder of its own below the working folder,
  // with every kind that applies.
  exportChoices_.Folder =
      QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("orvanta-export"))).toStdString();
  exportChoices_.Kinds.set();
  RunExportDialog = [](TdlgExport& dialog) { return dialog.exec() == QDialog::Accepted; };
}

void TdlgKestrin::UpdateExportButton() {
  if (btExport) btExport->setEnabled(Landscape && BuiltSettings && !Building && !Exporting);
}

void TdlgKestrin::btExportClick() {
  if (!Landscape || !BuiltSettings || Building || Exporting) return;
  TdlgExport dialog(this, exportChoices_, BuiltSettings->Panel());
  if (!RunExportDialog || !RunExportDialog(dialog)) return;
  exportChoices_ = dialog.Choices();
  ExportLandscapeFiles(dialog.Request());
}

void TdlgKestrin::ExportLandscapeFiles(const app::ExportRequest& request) {
  if (!Landscape || !BuiltSettings || Building || Exporting) return;
  // The landscape must not be replaced meanwhile: a build beside the view
  // would finish with nowhere to go. "Live" starts again afterwards.
  StopBuildsBesideView();
  Exporting = true;
  applyPendingAfterExport_ = btApply->isEnabled();
  btApply->setEnabled(false);
  UpdateExportButton();
  const app::CancellableSpan cancellable;
  auto finish = [this] {
    EndOperation();
    btApply->setEnabled(applyPendingAfterExport_);
    applyPendingAfterExport_ = false;
    if (btApply->isEnabled()) ScheduleLiveBuilds();
  };
  int written = 0;
  try {
    // The export only reads the landscape: the view keeps showing it.
    BeginOperation(QStringLiteral("Landscape export"), /*viewStays=*/true);
    app::ExportLandscape(*Landscape, {*BuiltSettings, GLMaterialLibrary1, CoverClasses}, request,
                         [&written](const std::string&) { ++written; });
  } catch (const app::OperationCancelled&) {
    finish();  // the user stopped it: nothing to report
    return;
  } catch (...) {
    finish();
    throw;
  }
  finish();
  lblStatus->setText(QStringLiteral("Exported %1 %2 to %3")
                         .arg(written)
                         .arg(written == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                         .arg(QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(request.Folder)))));
  statusShown_.start(kExportNoteMs);
}
