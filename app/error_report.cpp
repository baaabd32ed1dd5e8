#include "app/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <new>

namespace app {
namespace {

void ShowMessageBoxLater(const QString& message) {
  // Opening a modal box inside the failing handler would run a nested event
  // loop there; like the platform's handler, show it from the loop instead.
  QTimer::singleShot(0, qApp, [message] {
    QPointer<QWidget> parent = QApplication::activeWindow();
    QMessageBox::critical(parent, QStringLiteral("Orvanta"), message);
  });
}

ErrorReporter& CurrentReporter() {
  static ErrorReporter reporter;
  return reporter;
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  ErrorReporter previous = std::move(CurrentReporter());
  CurrentReporter() = std::move(reporter);
  return previous;
}

void ReportError(const QString& message) {
  if (CurrentReporter()) {
    CurrentReporter()(message);
  } else if (qApp) {
    ShowMessageBoxLater(message);
  }
}

QString CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Not enough memory");
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown failure");
  }
}

}  // namespace app
