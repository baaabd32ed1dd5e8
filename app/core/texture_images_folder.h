#pragma once
// Where the seven texture images are found when no folder is named, so that
// the program and orvanta-gen run from any working folder once installed.
#include <string>

namespace app {

// The first of these folders that holds all seven images: the working folder;
// the installed images, ../share/orvanta/textures beside the executable's
// folder; and, for a program run from its build tree, the source tree's
// assets/. When none holds them all, the working folder (returned as ""), so
// that the build names the image it misses there, as it always did.
std::string TextureImagesFolder();

}  // namespace app
