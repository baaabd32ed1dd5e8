#pragma once
// The program's standard failure handler. Failures are exceptions carrying a
// message; none may cross Qt's event loop, so every slot and event override
// runs its work through Guarded, which reports the message and returns.
#include <QString>
#include <functional>

namespace app {

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces how failures are shown and returns the previous reporter. An empty
// reporter restores the default: a message box that opens once the event loop
// runs again, after the failing handler has returned.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// Shows a failure message through the current reporter.
void ReportError(const QString& message);

// The message of the exception being handled; call only inside a catch block.
QString CurrentExceptionMessage();

// Runs action; an exception it throws is reported instead of escaping.
// Returns whether the action ran to its end.
template <class Action>
bool Guarded(Action&& action) {
  try {
    action();
    return true;
  } catch (...) {
    ReportError(CurrentExceptionMessage());
    return false;
  }
}

}  // namespace app
