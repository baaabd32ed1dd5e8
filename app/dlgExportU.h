#pragma once
// The export dialog of the main window's "Export…": the folder (typed or
// chosen), a prefix for the file names, a check box per kind of file and the
// meshes' triangle budget. It only asks; the window writes the files.
#include <QDialog>
#include <array>

#include "app/core/landscape_export.h"

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

class TdlgExport : public QDialog {
 public:
  // Shows choices (the last export's, or the first defaults); the kinds that
  // are not in applying stay unchecked and disabled, their reason in the
  // tooltip, while their remembered check is kept for a later landscape.
  TdlgExport(QWidget* parent, const app::ExportRequest& choices, const app::PanelSettings& built);

  QLineEdit* edFolder;
  QToolButton* btBrowse;
  QLineEdit* edPrefix;
  std::array<QCheckBox*, app::kExportKindCount> ckKinds;  // in kExportKinds' order
  QSpinBox* seMeshTriangles;                              // 0: full resolution
  QDialogButtonBox* buttons;

  // What to write: the checked kinds among those that apply.
  app::ExportRequest Request() const;
  // What to show next time: Request(), with the remembered checks of the
  // kinds that did not apply.
  app::ExportRequest Choices() const;

  // "Export": accepted unless the folder is empty or the prefix cannot name
  // files; then the reason is shown and the dialog stays open.
  void accept() override;
  // Why the dialog's entries cannot be exported, or empty.
  QString Refusal() const;

 private:
  app::ExportKinds remembered_;
};
