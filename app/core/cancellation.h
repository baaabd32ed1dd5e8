#pragma once
// Stopping a long operation (a build, an export) at the user's request. The
// user interface asks for the stop from an event handler; the yield hook, which
// the operation calls from inside its loops, then throws OperationCancelled on
// the operation's own thread, so the operation unwinds like any failure and
// releases what it holds. Qt-free: the engine and the writers never see it.
#include <stdexcept>

namespace app {

// What a cancelled operation throws. Not a failure: the window does not
// report it.
class OperationCancelled : public std::runtime_error {
 public:
  OperationCancelled() : std::runtime_error("Cancelled") {}
};

// Marks the span of an operation the user may cancel. A request made while one
// is open makes the next ThrowIfCancelRequested throw; requests are forgotten
// when a span opens and when it closes, so one never reaches another
// operation. Spans do not nest.
class CancellableSpan {
 public:
  CancellableSpan();
  ~CancellableSpan();
  CancellableSpan(const CancellableSpan&) = delete;
  CancellableSpan& operator=(const CancellableSpan&) = delete;
};

// Asks the open span's operation to stop at its next yield; does nothing when
// no span is open.
void RequestCancel();

// Whether a stop has been asked for the open span.
bool CancelRequested();

// Throws OperationCancelled when a stop has been asked for the open span.
// Called by the yield hook after it has let the user interface run.
void ThrowIfCancelRequested();

}  // namespace app
