#pragma once
// Command-line options of orvanta-gen: the panel's control positions plus the
// outputs to write.
#include <string>

#include "app/core/parameter_copy.h"

namespace tools {

struct GenOptions {
  app::PanelSettings Panel;
  std::string ImagesFolder;  // empty: the working folder
  std::string HeightsFile;   // raw float32 heights, empty: none
  std::string TextureFile;   // PNG of every tile texture, empty: none
  bool Summary = false;
  bool Help = false;
};

// Parses argv. On a bad option fills error with a message naming the option
// (and its range) and returns false.
bool ParseGenOptions(int argc, char** argv, GenOptions& options, std::string& error);

// The usage text.
const char* GenUsage();

}  // namespace tools
