#pragma once
// Command-line options of orvanta-gen: the panel's control positions, one
// option per control that feeds a landscape's parameters (made from the
// control table), plus the outputs to write.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/panel_controls.h"

namespace tools {

struct GenOptions {
  app::PanelSettings Panel;
  std::string ImagesFolder;  // empty: the working folder
  std::optional<std::string> HeightsFile;  // raw float32 heights
  std::optional<std::string> TextureFile;  // PNG of every tile texture
  bool Summary = false;
};

// The exit code of a command line that orvanta-gen cannot run.
inline constexpr int kBadCommandLine = 2;

// The output files asked for, each with the option that names it.
std::vector<std::pair<std::string, std::string>> RequestedOutputs(const GenOptions& options);

// Reads argv into options. Returns an exit code when the program should stop
// here: 0 after writing the help to stdout (--help), kBadCommandLine after
// writing to stderr what is wrong, naming the option and, for a value out of
// range, its range. Outputs that cannot be written as asked are wrong too: an
// empty file name, a texture with land cover off, two outputs on one file.
std::optional<int> ParseGenOptions(int argc, char** argv, GenOptions& options);

}  // namespace tools
