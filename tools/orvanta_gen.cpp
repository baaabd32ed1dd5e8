// orvanta-gen: builds a landscape headlessly from the panel's control positions
// and writes its heights, textures, map picture, an export or a summary, and
// keeps the positions in a settings file.
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/build_summary.h"
#include "app/core/landscape_build.h"
#include "app/core/landscape_export.h"
#include "app/core/settings_file.h"
#include "app/core/map_picture.h"
#include "export/height_files.h"
#include "export/raw_heights.h"
#include "export/rgb_png.h"
#include "export/texture_png.h"
#include "landscape/interruption.h"
#include "landscape/memory_budget.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "tools/gen_options.h"

namespace {

const landscape::tGLCustomRandomHDS* gProgressLandscape = nullptr;
bool gShowProgress = false;

// What a stop asked by SIGTERM or SIGINT throws, from the yield hook, so that
// the work unwinds like a failure and every temporary file goes with it.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

// The yield hook: ends the work once a signal asks for it, and on a terminal
// shows the task and percentage on stderr whenever either changes.
void YieldOnCommandLine() {
  if (landscape::InterruptionSignal() != 0) throw Interrupted();
  if (!gShowProgress) return;
  static std::string lastTask;
  static int lastProgress = -1;
  if (!gProgressLandscape) return;
  if (gProgressLandscape->TaskName == lastTask && gProgressLandscape->TaskProgress == lastProgress) return;
  lastTask = gProgressLandscape->TaskName;
  lastProgress = gProgressLandscape->TaskProgress;
  std::fprintf(stderr, "\r\033[K%s %d%%", lastTask.c_str(), lastProgress);
  std::fflush(stderr);
}

// Ends a run that could not finish: the message on a line of its own (the
// progress line, if any, cleared first), exit code 1; or, when a signal asked
// for the stop, saying so, with the exit code a shell gives for the signal.
int Fail(bool terminal, const std::string& message) {
  landscape::SetYieldHook(nullptr);
  const int signal = landscape::InterruptionSignal();
  const std::string shown =
      signal != 0 ? std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                        "; no file was left half-written"
                  : message;
  std::fprintf(stderr, "%sorvanta-gen: %s\n", terminal ? "\r\033[K" : "", shown.c_str());
  return signal != 0 ? landscape::ExitCodeOfSignal(signal) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  landscape::InterruptOnTerminationSignals();
  tools::GenOptions options;
  if (const std::optional<int> exitCode = tools::ParseGenOptions(argc, argv, options)) return *exitCode;

  const bool terminal = isatty(STDERR_FILENO);
  const app::PanelSettings panel = options.Settings.Panel();
  try {
    // Saved first: a build that fails later still leaves the settings that made it.
    if (options.SaveSettingsFile) app::WriteSettingsFile(*options.SaveSettingsFile, options.Settings);
    if (!options.WantsLandscape()) return landscape::InterruptionSignal() != 0 ? Fail(terminal, {}) : 0;

    app::StandaloneLandscape built;
    landscape::tGLFractalHDS& l = built.Landscape;

    const app::StepClock clock(l);
    gShowProgress = terminal;
    gProgressLandscape = &l;
    landscape::SetYieldHook(&YieldOnCommandLine, landscape::YieldPace::Paced);
    // Without a window nothing draws the tiles: no "Default" material, and the
    // images only where the scheme samples them.
    built.Build(panel,
                {.ImagesFolder = options.ImagesFolder,
                 .Images = app::ImageLoading::WhenTheSchemeReadsThem,
                 .DefaultTexture = {}},
                options.Export ? app::KeptFor(options.Export->Kinds) : app::KeptForExport{});
    // The files are written without the progress line, but still end at a
    // signal.
    gShowProgress = false;
    gProgressLandscape = nullptr;
    if (terminal) std::fputs("\r\033[K", stderr);

    // The export first: it makes its folder, which the other outputs may name.
    if (options.Export) {
      app::ExportLandscape(l, {options.Settings, built.Library, built.Classes}, *options.Export,
                           [terminal](const std::string& path) {
                             if (terminal) std::fprintf(stderr, "wrote %s\n", path.c_str());
                           });
    }
    if (options.HeightsFile) exporting::WriteRawHeights(*options.HeightsFile, l.HeightMap);
    if (options.TextureFile) exporting::WriteTexturePng(*options.TextureFile, l, built.Library);
    if (options.MapFile) {
      const app::MapPicture map = app::MakeMapPicture(l, built.Library, options.MapSide);
      exporting::WriteRgbPng(*options.MapFile, map.Width, map.Height, map.Rgb);
    }
    if (options.Summary) std::puts(app::BuildSummaryJson(built, clock.Steps()).c_str());
  } catch (const std::bad_alloc&) {
    return Fail(terminal, landscape::NotEnoughMemoryMessage(panel.Depth));
  } catch (const std::exception& e) {
    return Fail(terminal, e.what());
  }
  landscape::SetYieldHook(nullptr);
  // A signal after the last file: everything is written, but the run was
  // asked to stop all the same.
  if (landscape::InterruptionSignal() != 0) return Fail(terminal, {});
  return 0;
}
