/*
 * Gives the program and orvanta-gen the ordered list of folders in which to look for the seven
 * texture images, finds a file's path in that list, and explains in words why a build cannot find
 * all the images. The executable's folder is read from /proc/self/exe. That folder feeds
 * InstalledTextureFolders, which feeds TextureImageFolders. MissingImagesRefusal and LocateFile
 * then search the resulting list, or just the folder chosen with --images, in order.
 */
#include "app/core/texture_image_search.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "app/core/texture_file_names.h"
#include "landscape/path_problem.h"
#include <filesystem>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

namespace {

// An empty folder stands for the working folder and gives the bare file name, so paths and
// messages name the file as the user typed or knows it.
std::string InFolder(const std::string& folder, const std::string& file) {
  return folder.empty() ? file : (fs::path(folder) / file).string();
}

// Any error, such as a path that does not exist or cannot be read, counts as no folder.
bool IsFolder(const fs::path& p) {
  std::error_code error;
  return fs::is_directory(p, error);
}

// The running executable's folder, empty when the system does not say.
fs::path ExecutableFolder() {
  std::error_code error;
  // When the link cannot be read, the empty path returned makes InstalledTextureFolders return
  // nothing, and only the working folder is searched.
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
  // True only when every component of outer starts inner. For example, /b/tree/bin lies within
  // /b/tree, while /b/tree2 does not, because the whole component tree2 differs from tree.
  auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

}  // namespace

std::vector<std::string> InstalledTextureFolders(const std::string& codeFolder, const std::string& installedRelative) {
  std::vector<std::string> folders;
  // Without a code folder there is nothing to join the relative path to, so no folder is added.
  if (codeFolder.empty()) return folders;
  const fs::path code = codeFolder;
  const fs::path installed = (code / installedRelative).lexically_normal();
  if (IsFolder(installed)) folders.push_back(installed.string());
  // Code in its build tree: the images that ship with the source.
  const fs::path sourceAssets = ORVANTA_SOURCE_ASSETS_DIR;
  if (LiesWithin(code, ORVANTA_BUILD_TREE_DIR) && IsFolder(sourceAssets)) folders.push_back(sourceAssets.string());
  return folders;
}

std::vector<std::string> TextureImageFolders() {
  // The working folder comes first, so a user's images there are found before the installed ones.
  std::vector<std::string> folders{""};
  for (std::string& folder : InstalledTextureFolders(ExecutableFolder().string(), kInstalledTextureFolder))
    folders.push_back(std::move(folder));
  return folders;
}

std::vector<std::string> TextureImageFoldersFor(const std::string& chosenFolder) {
  // A chosen folder replaces the whole search; the working folder is not looked in then.
  if (!chosenFolder.empty()) return {chosenFolder};
  return TextureImageFolders();
}

std::string MissingImagesRefusal(const std::string& chosenFolder) {
  if (!chosenFolder.empty()) {
    struct stat status {};
    // Only a missing path is called "no such folder"; other stat failures are described by
    // landscape::PathProblem.
    if (::stat(chosenFolder.c_str(), &status) != 0)
      return errno == ENOENT ? "there is no such folder" : landscape::PathProblem(errno);
    if (!S_ISDIR(status.st_mode)) return "it is a file, not a folder";
  }
  const std::vector<std::string> folders = TextureImageFoldersFor(chosenFolder);
  std::string missing, all;
  std::size_t missingCount = 0;
  for (const char* file : kTextureImageFiles) {
    all += (all.empty() ? "" : ", ") + std::string(file);
    bool found = false;
    for (const std::string& folder : folders) {
      std::error_code error;
      // Once a file is found, the short-circuit skips the checks of the later folders.
      found = found || fs::exists(InFolder(folder, file), error);
    }
    if (found) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(file);
    ++missingCount;
  }
  if (missingCount == 0) return "";
  if (!chosenFolder.empty()) {
    std::error_code error;
    if (fs::is_empty(chosenFolder, error) && !error)
      return "it is empty; it must hold the seven texture images " + all;
    return "it lacks " + missing + " of the seven texture images";
  }
  std::string where;
  for (const std::string& folder : folders) where += (where.empty() ? "" : ", ") + (folder.empty() ? "the working folder" : folder);
  // The wording follows the count: one missing image gives "image X is", two or more give "images
  // X, Y are".
  return "the texture image" + std::string(missingCount > 1 ? "s " : " ") + missing + (missingCount > 1 ? " are" : " is") +
         " in none of the folders where images are looked for (" + where + "); --images names another folder";
}

std::string LocateFile(const std::vector<std::string>& folders, const std::string& file) {
  for (const std::string& folder : folders) {
    const std::string path = InFolder(folder, file);
    std::error_code error;
    if (fs::is_regular_file(path, error)) return path;
  }
  // When no folder holds the file, the path points into the first folder, or is the bare name when
  // there are no folders.
  return InFolder(folders.empty() ? std::string() : folders.front(), file);
}

}  // namespace app
