#pragma once
// Where the program and orvanta-gen find the seven texture images, so that
// both start from any working folder: the working folder first (a user's own
// images there win), then the data folder installed beside the executable, and
// for a program run from its build tree the source tree's assets.
#include <string>
#include <vector>

namespace app {

// The installed data folder, relative to the executable's folder.
inline constexpr const char* kInstalledTextureFolder = "../share/orvanta/textures";

// The folders searched, in order: "" (the working folder), then the
// InstalledTextureFolders of the executable's folder and kInstalledTextureFolder.
std::vector<std::string> TextureImageFolders();

// The folders of the installed images for code (a program, or a library such
// as the Python module) in codeFolder: codeFolder joined with installedRelative,
// then, when codeFolder lies in the build tree this code was built in, the
// source tree's assets/. Folders that do not exist are left out.
std::vector<std::string> InstalledTextureFolders(const std::string& codeFolder, const std::string& installedRelative);

// The folders for a build: only chosenFolder when one is given (orvanta-gen's
// --images), otherwise TextureImageFolders().
std::vector<std::string> TextureImageFoldersFor(const std::string& chosenFolder);

// The path to open file by: in the first of folders that holds a regular file
// of that name ("" gives the bare name), or, when none does, as it would lie in
// the first folder, so that opening it fails naming it as the user knows it
// ("Cannot open file mousse_1.jpg" when the working folder comes first).
std::string LocateFile(const std::vector<std::string>& folders, const std::string& file);

// Why a build cannot find all seven texture images, or "". With a
// chosenFolder (orvanta-gen's --images): "there is no such folder", "it is a
// file, not a folder", "it is empty; it must hold the seven texture images
// mousse_1.jpg, …", or "it lacks Sea.jpg, 017Roche.jpg of the seven texture
// images". Without one: which images are in none of TextureImageFolders(),
// naming those folders. Files that exist but cannot be decoded are the
// loader's to refuse.
std::string MissingImagesRefusal(const std::string& chosenFolder);

}  // namespace app
