#include "app/core/texture_image_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

namespace {

std::string InFolder(const std::string& folder, const std::string& file) {
  return folder.empty() ? file : (fs::path(folder) / file).string();
}

bool IsFolder(const fs::path& p) {
  std::error_code error;
  return fs::is_directory(p, error);
}

// The running executable's folder, empty when the system does not say.
fs::path ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
}

// Whether inner lies inside outer (both made canonical).
bool LiesWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code error;
  const fs::path a = fs::weakly_canonical(inner, error);
  if (error) return false;
  const fs::path b = fs::weakly_canonical(outer, error);
  if (error) return false;
  auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

}  // namespace

std::vector<std::string> TextureImageFolders() {
  std::vector<std::string> folders{""};
  const fs::path exeFolder = ExecutableFolder();
  if (exeFolder.empty()) return folders;
  const fs::path installed = (exeFolder / kInstalledTextureFolder).lexically_normal();
  if (IsFolder(installed)) folders.push_back(installed.string());
  // A program in its build tree: the images that ship with the source.
  const fs::path sourceAssets = ORVANTA_SOURCE_ASSETS_DIR;
  if (LiesWithin(exeFolder, ORVANTA_BUILD_TREE_DIR) && IsFolder(sourceAssets))
    folders.push_back(sourceAssets.string());
  return folders;
}

std::vector<std::string> TextureImageFoldersFor(const std::string& chosenFolder) {
  if (!chosenFolder.empty()) return {chosenFolder};
  return TextureImageFolders();
}

std::string LocateFile(const std::vector<std::string>& folders, const std::string& file) {
  for (const std::string& folder : folders) {
    const std::string path = InFolder(folder, file);
    std::error_code error;
    if (fs::is_regular_file(path, error)) return path;
  }
  return InFolder(folders.empty() ? std::string() : folders.front(), file);
}

}  // namespace app
