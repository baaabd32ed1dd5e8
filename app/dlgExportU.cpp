/*
 * Builds the export dialog from the last export's choices and the settings of the landscape that
 * was built. Reads the dialog back as what to write now (Request) and what to offer next time
 * (Choices). Each kind of file gets a check box, disabled when app::KindRefusal refuses it for
 * that landscape. The caller's checks are kept in remembered_, so a kind that does not apply now
 * is offered again later. "Export" closes the dialog only when Refusal finds nothing wrong with
 * the folder or the prefix.
 */
#include "app/dlgExportU.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// Check boxes per row in the "Files" group.
constexpr int kKindColumns = 3;

// Only these two kinds use the triangle budget, which is why the spin box is enabled just while
// one of them is checked.
bool IsMesh(app::ExportKind kind) { return kind == app::ExportKind::Gltf || kind == app::ExportKind::Obj; }

}  // namespace

TdlgExport::TdlgExport(QWidget* parent, const app::ExportRequest& choices, const app::PanelSettings& built)
    : QDialog(parent), remembered_(choices.Kinds) {
  setObjectName(QStringLiteral("dlgExport"));
  setWindowTitle(QStringLiteral("Export"));

  edFolder = new QLineEdit(QString::fromStdString(choices.Folder), this);
  edFolder->setObjectName(QStringLiteral("edFolder"));
  edFolder->setMinimumWidth(320);
  btBrowse = new QToolButton(this);
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  btBrowse->setText(QStringLiteral("…"));
  btBrowse->setToolTip(QStringLiteral("Choose the folder"));
  // The file dialog opens at the typed folder; cancelling it returns an empty string, and the
  // typed text then stays as it was.
  connect(btBrowse, &QToolButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Export into"), edFolder->text());
    if (!folder.isEmpty()) edFolder->setText(folder);
  });
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(edFolder, 1);
  folderRow->addWidget(btBrowse);

  edPrefix = new QLineEdit(QString::fromStdString(choices.Prefix), this);
  edPrefix->setObjectName(QStringLiteral("edPrefix"));
  edPrefix->setPlaceholderText(QStringLiteral("none: heights.png, …"));
  edPrefix->setToolTip(QStringLiteral("P names the files P-heights.png, …"));

  auto* files = new QGroupBox(QStringLiteral("Files (landscape.json is always written)"), this);
  auto* grid = new QGridLayout(files);
  for (std::size_t i = 0; i < app::kExportKindCount; ++i) {
    const app::ExportKindInfo& info = app::kExportKinds[i];
    QCheckBox* box =
        new QCheckBox(QString::fromUtf8(info.Label.data(), static_cast<qsizetype>(info.Label.size())), files);
    box->setObjectName(QStringLiteral("ck_") + QString::fromLatin1(info.Option.data(), info.Option.size()));
    // An empty refusal means the kind applies to the built landscape. Otherwise the box is
    // disabled and unchecked whatever the choices say, and the reason goes in its tooltip.
    const std::string refusal = app::KindRefusal(info.Kind, built);
    box->setEnabled(refusal.empty());
    box->setChecked(refusal.empty() && choices.Kinds.test(i));
    if (!refusal.empty()) box->setToolTip(QStringLiteral("Not for this landscape: ") + QString::fromStdString(refusal));
    // Boxes fill the grid row by row, three to a row: kind 4 lands in row 1, column 1.
    grid->addWidget(box, static_cast<int>(i) / kKindColumns, static_cast<int>(i) % kKindColumns);
    ckKinds[i] = box;
  }

  seMeshTriangles = new QSpinBox(this);
  seMeshTriangles->setObjectName(QStringLiteral("seMeshTriangles"));
  // Zero is the lowest value, and it is shown as the special text "Full resolution" instead of a
  // number.
  seMeshTriangles->setRange(0, std::numeric_limits<int>::max());
  seMeshTriangles->setSingleStep(10000);
  seMeshTriangles->setGroupSeparatorShown(true);
  seMeshTriangles->setSpecialValueText(QStringLiteral("Full resolution"));
  // The request's budget is a size_t but the spin box holds an int, so a larger budget is shown as
  // the largest int.
  seMeshTriangles->setValue(static_cast<int>(
      std::min<std::size_t>(choices.MeshTriangles, static_cast<std::size_t>(std::numeric_limits<int>::max()))));
  seMeshTriangles->setToolTip(
      QStringLiteral("The meshes simplified to at most this many triangles, their border kept"));
  auto meshChosen = [this] {
    bool any = false;
    for (std::size_t i = 0; i < app::kExportKindCount; ++i)
      any = any || (IsMesh(app::kExportKinds[i].Kind) && ckKinds[i]->isChecked());
    seMeshTriangles->setEnabled(any);
  };
  // Every box, mesh or not, triggers the check; the check itself looks only at mesh kinds, so the
  // budget's enabled state follows any toggle.
  for (QCheckBox* box : ckKinds) connect(box, &QCheckBox::toggled, this, meshChosen);
  // This first call sets the spin box's state for the initial checks, before any toggle happens.
  meshChosen();

  auto* form = new QFormLayout;
  auto* folderLabel = new QLabel(QStringLiteral("&Folder:"), this);
  folderLabel->setBuddy(edFolder);
  form->addRow(folderLabel, folderRow);
  form->addRow(QStringLiteral("&Prefix:"), edPrefix);
  form->addRow(files);
  form->addRow(QStringLiteral("Mesh &triangles:"), seMeshTriangles);

  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgExport::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TdlgExport::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(buttons);
}

app::ExportRequest TdlgExport::Request() const {
  app::ExportRequest request;
  // QFile::encodeName turns the text into the local 8-bit encoding of file names, which is the
  // form the export uses for paths.
  request.Folder = QFile::encodeName(edFolder->text()).toStdString();
  request.Prefix = QFile::encodeName(edPrefix->text()).toStdString();
  for (std::size_t i = 0; i < app::kExportKindCount; ++i)
    request.Kinds.set(i, ckKinds[i]->isEnabled() && ckKinds[i]->isChecked());
  request.MeshTriangles = static_cast<std::size_t>(seMeshTriangles->value());
  return request;
}

app::ExportRequest TdlgExport::Choices() const {
  app::ExportRequest choices = Request();
  for (std::size_t i = 0; i < app::kExportKindCount; ++i)
    if (!ckKinds[i]->isEnabled()) choices.Kinds.set(i, remembered_.test(i));
  return choices;
}

QString TdlgExport::Refusal() const {
  if (edFolder->text().isEmpty()) return QStringLiteral("Choose the folder to export into.");
  // An empty string from PrefixRefusal means the prefix can name files; otherwise its reason is
  // quoted in the message.
  if (const std::string refusal = app::PrefixRefusal(QFile::encodeName(edPrefix->text()).toStdString());
      !refusal.empty())
    return QStringLiteral("The prefix cannot be used: ") + QString::fromStdString(refusal) + QStringLiteral(".");
  return {};
}

void TdlgExport::accept() {
  // Returning without calling QDialog::accept leaves the dialog open with the user's entries,
  // after the warning has been shown.
  if (const QString refusal = Refusal(); !refusal.isEmpty()) {
    QMessageBox::warning(this, QStringLiteral("Export"), refusal);
    return;
  }
  QDialog::accept();
}
