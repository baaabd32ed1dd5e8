/*
 * Runs OnTimer on a single-shot precise QTimer that is re-armed only once each handler has
 * returned, so ticks never overlap and come no more often than the interval.
 */
#include "app/async_timer.h"

namespace app {

TAsyncTimer::TAsyncTimer(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(interval_);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void TAsyncTimer::SetEnabled(bool value) {
  enabled_ = value;
  if (enabled_) {
    // During a tick, Rearm's destructor starts the timer once the handler has returned.
    if (!inTick_) timer_.start();
  } else {
    timer_.stop();
  }
}

void TAsyncTimer::SetInterval(int ms) {
  interval_ = ms < 0 ? 0 : ms;
  timer_.setInterval(interval_);
}

void TAsyncTimer::Tick() {
  if (!enabled_ || inTick_) return;
  inTick_ = true;
  struct Rearm {
    TAsyncTimer* t;
    ~Rearm() {
      t->inTick_ = false;
      // The next interval starts once the handler has returned.
      if (t->enabled_) t->timer_.start();
    }
  } rearm{this};
  if (OnTimer) OnTimer();
}

}  // namespace app
