// Orvanta: creates the main window and the hidden progress dialog, opens the
// settings file named on the command line, then runs the event loop until the
// main window is closed.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/dlgKestrinU.h"
#include "app/dlgProgressU.h"
#include "app/error_report.h"
#include "app/key_state.h"
#include "app/ui_yield.h"
#include "landscape/interruption.h"

namespace {

// How often the loop looks for a stop asked by SIGTERM or SIGINT.
constexpr int kInterruptionPollMs = 100;

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvanta"));

  QCommandLineParser commandLine;
  commandLine.setApplicationDescription(
      QStringLiteral("Grows a random fractal landscape and lets you fly over it."));
  commandLine.addHelpOption();
  commandLine.addPositionalArgument(
      QStringLiteral("settings"),
      QStringLiteral("A settings file to start from (saved by \"Save settings…\" or orvanta-gen --save-settings)."),
      QStringLiteral("[FILE.json]"));
  const bool understood = commandLine.parse(QApplication::arguments());
  if (understood && commandLine.isSet(QStringLiteral("help"))) commandLine.showHelp(0);

  // SIGTERM and SIGINT close the window as a quit does (an export under way
  // stops and leaves none of its files), and the program then ends with the
  // signal's exit code.
  landscape::InterruptOnTerminationSignals();
  int result = 1;
  try {
    app::InstallUiYieldHook();  // builds let the event loop run
    app::Keyboard();            // watches the keys for the fly-over
    dlgKestrin = new TdlgKestrin;
    dlgProgress = new TdlgProgress;
    // A command line that cannot be used is reported once the window shows;
    // the program starts at the defaults.
    if (understood) {
      app::Guarded([&] { dlgKestrin->OpenStartFiles(commandLine.positionalArguments()); });
    } else {
      app::ReportError(commandLine.errorText());
    }
    // Both windows exist before the loop: the first activation builds, from
    // the opened file's settings, and finds the progress dialog in place.
    dlgKestrin->show();
    dlgKestrin->activateWindow();
    QTimer interruption;
    QObject::connect(&interruption, &QTimer::timeout, [&interruption] {
      if (landscape::InterruptionSignal() == 0) return;
      interruption.stop();
      dlgKestrin->close();
    });
    interruption.start(kInterruptionPollMs);
    result = QApplication::exec();
    if (const int signal = landscape::InterruptionSignal(); signal != 0) result = landscape::ExitCodeOfSignal(signal);
    delete dlgProgress;
    dlgProgress = nullptr;
    delete dlgKestrin;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta: %s\n", e.what());
  }
  return result;
}
