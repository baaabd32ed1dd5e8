#pragma once
// Stand-in for the platform's asynchronous timer. Its ticks run on the user-
// interface thread one at a time, as often as the event loop can serve them
// but no more often than the interval.
//
// The platform's timer waits on a worker thread and then hands each tick to the
// user-interface thread, blocking until the handler has returned. What the
// program sees is therefore "a handler on the UI thread, at most once per
// interval, never two at once", which a precise single-shot UI timer re-armed
// after each handler gives without a thread.
#include <QObject>
#include <QTimer>
#include <functional>

namespace app {

class TAsyncTimer : public QObject {
 public:
  explicit TAsyncTimer(QObject* parent = nullptr);

  bool Enabled() const { return enabled_; }
  // Starts or stops the ticks; a disabled timer delivers none.
  void SetEnabled(bool value);
  int Interval() const { return interval_; }
  void SetInterval(int ms);

  // Runs on the user-interface thread for each tick. A tick never starts while
  // the previous one runs, even if the handler lets the event loop run.
  std::function<void()> OnTimer;

 private:
  void Tick();
  QTimer timer_;
  bool enabled_ = false;
  bool inTick_ = false;
  int interval_ = 1000;
};

}  // namespace app
