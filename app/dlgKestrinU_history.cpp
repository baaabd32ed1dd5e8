// The main window's undo and redo of the parameter panel: the steps recorded
// from the controls' handlers, the two arrow buttons of the bottom strip and
// their keys.
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "app/core/panel_controls.h"
#include "app/dlgKestrinU.h"
#include "app/error_report.h"

namespace {

constexpr int kHistoryButtonSize = 25;

const QKeySequence kUndoKey(Qt::CTRL | Qt::Key_Z);
// Both sequences redo; the redo button's tooltip lists them in this order, index 0 first.
const QKeySequence kRedoKeys[] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};

// A square tool button made for the strip, which the arrow alone labels; its tooltip comes later,
// from UpdateHistoryButtons.
QToolButton* NewHistoryButton(QWidget* strip, const char* name, Qt::ArrowType arrow) {
  auto* b = new QToolButton(strip);
  b->setObjectName(QString::fromLatin1(name));
  b->setArrowType(arrow);
  b->setFixedSize(kHistoryButtonSize, kHistoryButtonSize);
  b->setFocusPolicy(Qt::NoFocus);  // the arrow keys keep flying the camera
  b->setAutoRaise(false);
  return b;
}

// "Undo: Seed 4 → 17 (Ctrl+Z)", or "Undo (Ctrl+Z)" when there is no step.
QString HistoryTip(const char* verb, const std::string& step, const QString& keys) {
  QString tip = QString::fromLatin1(verb);
  if (!step.empty()) tip += QStringLiteral(": ") + QString::fromStdString(step);
  return tip + QStringLiteral(" (") + keys + QStringLiteral(")");
}

}  // namespace

// Reads every panel control through ReadPanelPositions, so the parameter panel must be built
// before this runs.
void TdlgKestrin::AddHistoryButtons(QHBoxLayout* strip) {
  btUndo = NewHistoryButton(Panel1, "btUndo", Qt::LeftArrow);
  btRedo = NewHistoryButton(Panel1, "btRedo", Qt::RightArrow);
  for (QToolButton* b : {btUndo, btRedo}) strip->addWidget(b, 0, Qt::AlignRight | Qt::AlignBottom);
  connect(btUndo, &QToolButton::clicked, this, [this] { app::Guarded([this] { UndoControls(); }); });
  connect(btRedo, &QToolButton::clicked, this, [this] { app::Guarded([this] { RedoControls(); }); });
  // Shortcuts on the window, so the keys work wherever its focus is, as the buttons do.
  auto* undo = new QShortcut(kUndoKey, this);
  connect(undo, &QShortcut::activated, this, [this] { app::Guarded([this] { UndoControls(); }); });
  for (const QKeySequence& key : kRedoKeys) {
    auto* redo = new QShortcut(key, this);
    connect(redo, &QShortcut::activated, this, [this] { app::Guarded([this] { RedoControls(); }); });
  }
  // The panel's positions now are the first step, the one that undo ends at.
  controlHistory_.Restart(ReadPanelPositions());
  UpdateHistoryButtons();
}

// Called after each change of the history, so the enabled states and the descriptions in the tips
// follow it.
void TdlgKestrin::UpdateHistoryButtons() {
  btUndo->setEnabled(controlHistory_.CanUndo());
  btRedo->setEnabled(controlHistory_.CanRedo());
  btUndo->setToolTip(HistoryTip("Undo", controlHistory_.UndoDescription(), kUndoKey.toString(QKeySequence::NativeText)));
  const QString redoKeys = kRedoKeys[0].toString(QKeySequence::NativeText) + QStringLiteral(", ") +
                           kRedoKeys[1].toString(QKeySequence::NativeText);
  btRedo->setToolTip(HistoryTip("Redo", controlHistory_.RedoDescription(), redoKeys));
}

// Every control of the table by its position, plus the default texture's file name, which no
// position holds.
app::PanelPositions TdlgKestrin::ReadPanelPositions() const {
  app::PanelPositions positions;
  for (const app::PanelControl& control : app::kPanelControls)
    positions.SetPosition(control, ControlPosition(control));
  positions.DefaultTexture = edDefaultTexture->text().toStdString();
  return positions;
}

void TdlgKestrin::ShowPanelPositions(const app::PanelPositions& positions) {
  // Kept quiet while it sets the controls, so their handlers record no steps of their own.
  const QuietControls quiet(*this);
  // Table order sets "Isometric" before the scale trackbars, so separate Y and
  // Z scales survive its handler. Only controls that move are set, so only
  // their handlers run.
  for (const app::PanelControl& control : app::kPanelControls) {
    const int position = positions.Position(control);
    if (ControlPosition(control) != position) SetControlPosition(control, position);
  }
  const QString texture = QString::fromStdString(positions.DefaultTexture);
  if (edDefaultTexture->text() != texture) {
    edDefaultTexture->setText(texture);
    // The name's start in view, as the panel shows it.
    edDefaultTexture->setCursorPosition(0);
  }
}

void TdlgKestrin::RecordControlStep(const QString& action) {
  // The buttons are refreshed only when Record reports a new step.
  if (controlHistory_.Record(ReadPanelPositions(), action.toStdString())) UpdateHistoryButtons();
}

void TdlgKestrin::RecordUserChange() {
  // Moves made inside a quiet span or inside another control's handler are left to the outer call,
  // which records once.
  if (quietControls_ > 0 || changeDepth_ > 0) return;
  // While a panel slider is held, its passing values are no steps; its release records the drag.
  for (const QSlider* t : PageControl1->findChildren<QSlider*>())
    if (t->isSliderDown()) return;
  RecordControlStep();
}

void TdlgKestrin::UndoControls() {
  if (!controlHistory_.CanUndo()) return;
  ShowPanelPositions(controlHistory_.Undo());
  UpdateHistoryButtons();
  // Emitted after the panel shows the step, so "Live" builds from the restored controls when
  // "Apply" is enabled.
  emit ControlsChangedByHistory();
}

void TdlgKestrin::RedoControls() {
  if (!controlHistory_.CanRedo()) return;
  ShowPanelPositions(controlHistory_.Redo());
  UpdateHistoryButtons();
  emit ControlsChangedByHistory();
}
