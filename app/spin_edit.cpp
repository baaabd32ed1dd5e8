/*
 * Implements an integer entry box as a QLineEdit beside two arrow buttons. Typed text is never
 * corrected; range correction happens only when editing ends. An event filter on the editor
 * catches focus loss, Enter and the Up and Down keys, and routes them to CheckRange or Step, each
 * of which ends in EditingFinished. Value and CheckRange both read the text through ParsedEntry,
 * so an entry that does not fit an int reads as the minimum.
 */
#include "app/spin_edit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace app {

TSpinEdit::TSpinEdit(int minValue, int maxValue, int value, QWidget* parent)
    : QWidget(parent), min_(minValue), max_(maxValue) {
  editor_ = new QLineEdit(this);
  // Signs and digits only, as a spin edit's keyboard filter allows.
  editor_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]{0,10}")), editor_));
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFixedSize(15, 10);
    // Without focus the buttons leave the editor focused, so a click on them does not trigger the
    // editor's FocusOut handling.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(editor_);
  row->addLayout(buttons);
  setFocusPolicy(editor_->focusPolicy());  // a label's accelerator gives it the focus
  setFocusProxy(editor_);
  // The start value is clamped only when a range exists; with min and max both 0 a value of 500
  // stays 500.
  editor_->setText(QString::number(HasRange() ? std::clamp(value, min_, max_) : value));
  editor_->installEventFilter(this);
  connect(editor_, &QLineEdit::textChanged, this, &TSpinEdit::Changed);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

bool TSpinEdit::IsEditing() const { return editor_->hasFocus(); }

bool TSpinEdit::ParsedEntry(long long& value) const {
  bool ok = false;
  QString text = editor_->text();
  if (text.startsWith('+')) text.remove(0, 1);
  value = text.toLongLong(&ok);
  // An empty or non-numeric text fails toLongLong; a number outside int is also refused, so the
  // later casts to int cannot wrap.
  return ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

int TSpinEdit::Value() const {
  long long v;
  if (!ParsedEntry(v)) return min_;
  if (HasRange()) v = std::clamp<long long>(v, min_, max_);
  return static_cast<int>(v);
}

void TSpinEdit::SetValue(int value) {
  if (HasRange()) value = std::clamp(value, min_, max_);
  const QString text = QString::number(value);
  // Skipping identical text avoids a Changed signal when nothing changed.
  if (editor_->text() != text) editor_->setText(text);
}

QString TSpinEdit::Text() const { return editor_->text(); }

void TSpinEdit::SetText(const QString& text) { editor_->setText(text); }

void TSpinEdit::CheckRange() {
  if (!HasRange()) return;
  long long v;
  if (!ParsedEntry(v)) return;  // reads as the minimum, which lies in the range
  // For a range of 1 to 100, an entry of 250 becomes 100 and -7 becomes 1.
  if (v < min_ || v > max_) SetValue(static_cast<int>(std::clamp<long long>(v, min_, max_)));
}

void TSpinEdit::Step(int delta) {
  // The sum is taken in long long, so a step past the int limits is caught; at a limit the value
  // stays as it is, yet EditingFinished still fires.
  const long long next = static_cast<long long>(Value()) + delta;
  if (next >= std::numeric_limits<int>::min() && next <= std::numeric_limits<int>::max())
    SetValue(static_cast<int>(next));
  emit EditingFinished();
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::FocusOut) {
      CheckRange();
      // The line edit's own context menu takes the focus for a moment only.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) emit EditingFinished();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Step(key == Qt::Key_Up ? 1 : -1);
        // Returning true keeps the line edit from handling the arrow key itself.
        return true;
      }
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CheckRange();
        emit EditingFinished();
        // The key is consumed here, so it goes no further than this filter.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace app
