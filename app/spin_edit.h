#pragma once
// An integer entry box with up and down buttons. Unlike a QSpinBox it never
// corrects the text while the user types: a value outside the range is pulled
// to the nearest bound only when editing ends (Enter, or the box losing the
// focus), and an empty or non-numeric entry reads as the minimum. With minimum
// and maximum both 0 any 32-bit integer is accepted.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace app {

class TSpinEdit : public QWidget {
  Q_OBJECT
 public:
  TSpinEdit(int minValue, int maxValue, int value, QWidget* parent = nullptr);

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  bool HasRange() const { return min_ != 0 || max_ != 0; }

  // The value as read: the entry's integer, the minimum for an empty or
  // non-numeric entry, pulled into the range (which the focus loss does anyway).
  int Value() const;
  // Shows value, pulled into the range.
  void SetValue(int value);

  QString Text() const;
  // Replaces the entry's text as typed, without correcting it.
  void SetText(const QString& text);
  QLineEdit* Editor() const { return editor_; }
  // The user is typing into the box: its entry has the focus.
  bool IsEditing() const;

 signals:
  // Every change of the text, typed or set.
  void Changed();
  // Editing ended: Enter, the focus leaving the entry (not for its context
  // menu), or a step by an arrow button or the Up and Down keys. The entry is
  // in range by then.
  void EditingFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Pulls an out-of-range entry to the nearest bound.
  void CheckRange();
  void Step(int delta);
  bool ParsedEntry(long long& value) const;

  int min_, max_;
  QLineEdit* editor_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace app
