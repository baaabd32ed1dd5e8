/*
 * Draws a 0..100 progress bar itself. SetProgress clamps the value and schedules a repaint only on
 * a change. paintEvent draws the black bar and the white rest, then the centred percentage twice
 * under opposite clips, so the text reads over both parts.
 */
#include "app/gauge.h"

#include <QPainter>
#include <algorithm>

namespace app {

// The paint event fills every pixel inside the border and draws the border itself, so Qt need not
// clear the background first.
TGauge::TGauge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TGauge::SetProgress(int value) {
  value = std::clamp(value, MinValue(), MaxValue());
  if (value == progress_) return;
  progress_ = value;
  update();
}

QString TGauge::PercentText() const {
  const int percent = (progress_ - MinValue()) * 100 / (MaxValue() - MinValue());
  return QString::asprintf("%d%%", percent);
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The frame is one pixel smaller because drawRect with a one-pixel pen covers one pixel beyond
  // its width and height.
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  // For the 305-pixel gauge the inner width is 303, so 45 gives 303 * 45 / 100 = 136 pixels of
  // bar.
  const int barWidth = inner.width() * (progress_ - MinValue()) / (MaxValue() - MinValue());
  const QRect bar(inner.left(), inner.top(), barWidth, inner.height());
  const QRect rest(inner.left() + barWidth, inner.top(), inner.width() - barWidth, inner.height());
  p.fillRect(rest, Qt::white);
  p.fillRect(bar, Qt::black);
  p.setPen(Qt::black);
  p.drawRect(frame);
  // The text in the bar's colour over white and inverted over the bar.
  const QString text = PercentText();
  p.setClipRect(rest);
  p.setPen(Qt::black);
  p.drawText(inner, Qt::AlignCenter, text);
  p.setClipRect(bar);
  p.setPen(Qt::white);
  p.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace app
