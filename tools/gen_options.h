#pragma once
// Command-line options of orvanta-gen: the panel's control positions, one
// option per control that feeds a landscape's parameters (made from the
// control table), a settings file to start from, plus the outputs to write
// and the export.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/landscape_export.h"
#include "app/core/map_picture.h"
#include "app/core/output_checks.h"
#include "app/core/settings_file.h"

namespace tools {

struct GenOptions {
  // The settings file's positions (or the defaults), each option given on the
  // command line in place of its entry.
  app::KeptSettings Settings;
  std::optional<std::string> SaveSettingsFile;  // where to write Settings
  std::string ImagesFolder;  // empty: searched (the working folder first)
  std::optional<std::string> HeightsFile;  // raw float32 heights
  std::optional<std::string> TextureFile;  // PNG of every tile texture
  std::optional<std::string> MapFile;  // PNG of the map picture, MapSide pixels a side
  int MapSide = app::kDefaultMapPictureSide;
  bool Summary = false;
  // --export: the folder and what goes into it (without --formats every kind
  // that applies to the settings).
  std::optional<app::ExportRequest> Export;
  // The checks the outputs passed; they hold a named pipe's reader until the
  // run ends.
  std::shared_ptr<app::OutputChecks> CheckedOutputs;

  // Whether anything asks for a landscape: not when the command line only
  // saves settings.
  bool WantsLandscape() const {
    return !SaveSettingsFile || HeightsFile || TextureFile || MapFile || Summary || Export;
  }
};

// The exit code of a command line that orvanta-gen cannot run.
inline constexpr int kBadCommandLine = 2;

// The output files asked for, each with the option that names it.
std::vector<std::pair<std::string, std::string>> RequestedOutputs(const GenOptions& options);

// Reads argv into options, and the settings file that --settings names. An
// option given for a control wins over the file's entry, whether it stands
// before or after --settings. Returns an exit code when the program should
// stop here: 0 after writing the help to stdout (--help), kBadCommandLine after
// writing to stderr what is wrong, naming the option and, for a value out of
// range, its range, or the settings file's refusal. Outputs that cannot be
// written as asked are wrong too: an empty file name, a texture with land
// cover off, an export of a kind that does not apply or with a prefix that
// cannot name files, two outputs on one file or one inside another's file, and
// a path where nothing can be written now (app::OutputChecks). A settings
// file's warnings go to stderr.
std::optional<int> ParseGenOptions(int argc, char** argv, GenOptions& options);

}  // namespace tools
