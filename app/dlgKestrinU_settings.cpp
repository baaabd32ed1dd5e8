// The main window's settings files: "Open settings…", "Save settings…", the
// file named on the command line at start, and the reset to the defaults.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/core/settings_file.h"
#include "app/core/texture_file_names.h"
#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "app/strip_button.h"

namespace {

const QString kSettingsFilter = QStringLiteral("Orvanta settings (*.json);;All files (*)");

}  // namespace

// Builds the three settings buttons on Panel1 and adds them to the strip, aligned right and
// bottom. Each click runs through app::Guarded. It also installs the default file pickers and
// warning display, which the click handlers check before they call them.
void TdlgKestrin::AddSettingsButtons(QHBoxLayout* strip) {
  btOpenSettings =
      app::NewStripButton(Panel1, "btOpenSettings", QStringLiteral("Open settings…"),
                          QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("Set every control from a file"));
  btSaveSettings =
      app::NewStripButton(Panel1, "btSaveSettings", QStringLiteral("Save settings…"),
                          QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Keep every control in a file"));
  btResetSettings =
      app::NewStripButton(Panel1, "btResetSettings", QStringLiteral("Reset"), QKeySequence(Qt::CTRL | Qt::Key_R),
                          QStringLiteral("Every control back to its default"));
  for (QPushButton* b : {btOpenSettings, btSaveSettings, btResetSettings})
    strip->addWidget(b, 0, Qt::AlignRight | Qt::AlignBottom);
  connect(btOpenSettings, &QPushButton::clicked, this, [this] { app::Guarded([this] { btOpenSettingsClick(); }); });
  connect(btSaveSettings, &QPushButton::clicked, this, [this] { app::Guarded([this] { btSaveSettingsClick(); }); });
  connect(btResetSettings, &QPushButton::clicked, this, [this] { app::Guarded([this] { btResetSettingsClick(); }); });

  // A cancelled dialog returns an empty string, which btOpenSettingsClick takes to mean "do
  // nothing".
  PickSettingsFileToOpen = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open settings"), settingsFolder_, kSettingsFilter);
  };
  PickSettingsFileToSave = [this] {
    QFileDialog dialog(this, QStringLiteral("Save settings"), settingsFolder_, kSettingsFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.selectFile(QStringLiteral("orvanta-settings.json"));
    // The list is checked before first() is called, so an accepted dialog with no selection also
    // yields an empty path. The default suffix adds ".json" to a name typed without one.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
  ShowWarning = [](const QString& message) {
    // Shown from the loop, like failures, once the handler has returned.
    QTimer::singleShot(0, qApp, [message] {
      // The parent is looked up when the deferred call runs. If no window is active, the box opens
      // without a parent.
      QPointer<QWidget> parent = QApplication::activeWindow();
      QMessageBox::warning(parent, QStringLiteral("Orvanta"), message);
    });
  };
}

void TdlgKestrin::btOpenSettingsClick() {
  const QString path = PickSettingsFileToOpen ? PickSettingsFileToOpen() : QString();
  if (path.isEmpty()) return;
  // The folder is remembered before the file is read, so the next dialog starts there even if
  // reading the file fails.
  settingsFolder_ = QFileInfo(path).absolutePath();
  OpenSettingsFile(path);
}

void TdlgKestrin::btSaveSettingsClick() {
  const QString path = PickSettingsFileToSave ? PickSettingsFileToSave() : QString();
  if (path.isEmpty()) return;
  settingsFolder_ = QFileInfo(path).absolutePath();
  SaveSettingsFile(path);
}

// The controls are set inside the scope of a QuietControls. That scope ends before
// MarkParametersChanged, so one change mark and one "Reset" history step cover every control.
void TdlgKestrin::btResetSettingsClick() {
  {
    const QuietControls quiet(*this);
    for (const app::PanelControl& control : app::kPanelControls) SetControlPosition(control, control.Default);
    edDefaultTexture->setText(QString::fromLatin1(app::kDefaultTextureFile));
    // Cursor at 0 keeps the start of a long file name visible.
    edDefaultTexture->setCursorPosition(0);
  }
  MarkParametersChanged();
  RecordControlStep(QStringLiteral("Reset"));
}

void TdlgKestrin::OpenSettingsFile(const QString& path) {
  // Read whole before anything is set: a refused file changes nothing.
  const app::SettingsRead read = app::ReadSettingsFile(QFile::encodeName(path).toStdString());
  {
    const QuietControls quiet(*this);
    ShowKeptSettings(read.Settings);
  }
  MarkParametersChanged();
  RecordControlStep(QStringLiteral("Open settings"));
  // Warnings come after the controls are set and the step is recorded. They are joined one per
  // line into a single message.
  if (!read.Warnings.empty()) {
    QStringList lines;
    for (const std::string& warning : read.Warnings) lines << QString::fromLocal8Bit(warning);
    if (ShowWarning) ShowWarning(lines.join('\n'));
  }
}

// Writes exactly what ReadKeptSettings gathers: every table control's position, the default
// texture name and the Live box.
void TdlgKestrin::SaveSettingsFile(const QString& path) {
  app::WriteSettingsFile(QFile::encodeName(path).toStdString(), ReadKeptSettings());
}

void TdlgKestrin::OpenStartFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  // Only the first name is opened. For example, given a.json, b.json and c.json, it opens a.json
  // and reports "not opened: b.json, c.json".
  if (files.size() > 1) {
    app::ReportError(QStringLiteral("Orvanta opens one settings file at a time; not opened: ") +
                     files.mid(1).join(QStringLiteral(", ")));
  }
  OpenSettingsFile(files.first());
  // The file is where the program starts: nothing before it to go back to.
  controlHistory_.Restart(ReadPanelPositions());
  // Refreshes the history buttons so they match the restarted history.
  UpdateHistoryButtons();
}

app::KeptSettings TdlgKestrin::ReadKeptSettings() const {
  app::KeptSettings settings;
  for (const app::PanelControl& control : app::kPanelControls)
    settings.SetPosition(control, ControlPosition(control));
  // toStdString gives UTF-8, and ShowKeptSettings reads it back with fromStdString, so non-ASCII
  // names round-trip.
  settings.DefaultTexture = edDefaultTexture->text().toStdString();
  settings.Live = ckLive->isChecked();
  return settings;
}

// Does not quiet the controls itself; OpenSettingsFile wraps the call in QuietControls.
void TdlgKestrin::ShowKeptSettings(const app::KeptSettings& settings) {
  // Table order sets "Isometric" before the scale trackbars, so a file's
  // separate Y and Z scales survive its handler.
  for (const app::PanelControl& control : app::kPanelControls)
    SetControlPosition(control, settings.Position(control));
  edDefaultTexture->setText(QString::fromStdString(settings.DefaultTexture));
  edDefaultTexture->setCursorPosition(0);
  ckLive->setChecked(settings.Live);
}
