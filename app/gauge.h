#pragma once
// A horizontal progress gauge: a black bar on white with a single border and
// its percentage ("%d%%") in the middle. Progress is kept within the range.
#include <QWidget>

namespace app {

class TGauge : public QWidget {
 public:
  explicit TGauge(QWidget* parent = nullptr);

  int MinValue() const { return 0; }
  int MaxValue() const { return 100; }
  int Progress() const { return progress_; }
  // Pulls value into 0..100; repaints only when the shown percentage changes.
  void SetProgress(int value);
  // The text in the middle, e.g. "45%".
  QString PercentText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int progress_ = 0;
};

}  // namespace app
