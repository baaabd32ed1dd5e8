#pragma once
// Command-line options of orvanta-gen: the panel's control positions, one
// option per control that feeds a landscape's parameters (made from the
// control table), plus the outputs to write.
#include <optional>
#include <string>

#include "app/core/panel_controls.h"

namespace tools {

struct GenOptions {
  app::PanelSettings Panel;
  std::string ImagesFolder;  // empty: searched (the working folder first)
  std::string HeightsFile;   // raw float32 heights, empty: none
  std::string TextureFile;   // PNG of every tile texture, empty: none
  bool Summary = false;
};

// The exit code of a command line that orvanta-gen cannot run.
inline constexpr int kBadCommandLine = 2;

// Reads argv into options. Returns an exit code when the program should stop
// here: 0 after writing the help to stdout (--help), kBadCommandLine after
// writing to stderr what is wrong, naming the option and, for a value out of
// range, its range.
std::optional<int> ParseGenOptions(int argc, char** argv, GenOptions& options);

}  // namespace tools
