// Orvanta: creates the main window and the hidden progress dialog, then runs
// the event loop until the main window is closed.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "app/dlgKestrinU.h"
#include "app/dlgProgressU.h"
#include "app/key_state.h"
#include "app/ui_yield.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvanta"));
  int result = 1;
  try {
    app::InstallUiYieldHook();  // builds let the event loop run
    app::Keyboard();            // watches the keys for the fly-over
    dlgKestrin = new TdlgKestrin;
    dlgProgress = new TdlgProgress;
    // Both windows exist before the loop: the first activation builds, and
    // finds the progress dialog in place.
    dlgKestrin->show();
    dlgKestrin->activateWindow();
    result = QApplication::exec();
    delete dlgProgress;
    dlgProgress = nullptr;
    delete dlgKestrin;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta: %s\n", e.what());
  }
  return result;
}
