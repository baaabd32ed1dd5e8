#include "app/core/texture_images_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/core/texture_file_names.h"

namespace app {
namespace {

namespace fs = std::filesystem;

bool HoldsEveryImage(const fs::path& folder) {
  std::error_code error;
  for (const char* name : kTextureImageFiles)
    if (!fs::is_regular_file(folder / name, error)) return false;
  return true;
}

// Whether path lies inside folder (both without symbolic links).
bool LiesIn(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string TextureImagesFolder() {
  std::vector<fs::path> candidates = {fs::path()};
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path bin = executable.parent_path();
    candidates.push_back((bin / ORVANTA_INSTALLED_TEXTURES).lexically_normal());
    // Only a program in its build tree falls back on the sources: an
    // installed one must find its own images.
    if (LiesIn(executable, fs::weakly_canonical(ORVANTA_BUILD_TREE, error)))
      candidates.push_back(ORVANTA_SOURCE_ASSETS);
  }
  for (const fs::path& folder : candidates)
    if (HoldsEveryImage(folder.empty() ? fs::path(".") : folder)) return folder.string();
  return {};
}

}  // namespace app
