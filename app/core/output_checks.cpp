#include "app/core/output_checks.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/core/quoted_text.h"
#include "landscape/path_problem.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string Reason(int error) { return std::strerror(error); }

// Why the path's text cannot name a file on this system, or "".
std::string NameRefusal(const std::string& path) {
  if (path.size() >= PATH_MAX)
    return "the path is " + std::to_string(path.size()) + " bytes long, more than the " +
           std::to_string(PATH_MAX - 1) + " the system takes";
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end - start > NAME_MAX)
      return "the name " + QuotedText(path.substr(start, end - start)) + " in it is " + std::to_string(end - start) +
             " bytes long, more than the " + std::to_string(NAME_MAX) + " a name may have";
    start = end + 1;
  }
  return "";
}

// The folder a path's last part lies in: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// What a failed stat of path says about it, in our words: for a part of the
// path that is no folder, which part.
std::string StatRefusal(const std::string& path, int error) {
  if (error == ENOTDIR) {
    fs::path part;
    for (const fs::path& piece : fs::path(path)) {
      part /= piece;
      struct stat status {};
      if (::stat(part.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) return part.string() + " is a file, not a folder";
    }
  }
  return landscape::PathProblem(error);
}

// Whether files can be created in folder: a temporary one is made and removed.
std::string CreationRefusal(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  const std::string probe = (fs::path(folder) / (".orvanta-check." + std::to_string(::getpid()) + "-" +
                                                  std::to_string(counter.fetch_add(1)) + ".part"))
                                .string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return "cannot create files in " + folder + ": " + Reason(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

// A path as the system resolves it: absolute, symbolic links followed as far
// as it exists, "." and ".." gone.
fs::path Resolved(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return fs::path(path).lexically_normal();
  fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) resolved = absolute.lexically_normal();
  // "out/" names the folder "out".
  return resolved.has_filename() ? resolved : resolved.parent_path();
}

}  // namespace

OutputChecks::~OutputChecks() {
  for (const int fd : heldPipes_) ::close(fd);
}

std::string OutputChecks::FileRefusal(const std::string& path, const std::string& madeFolder) {
  if (const std::string refusal = NameRefusal(path); !refusal.empty()) return refusal;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    if (S_ISSOCK(status.st_mode)) return "it is a socket, not a file";
    if (S_ISFIFO(status.st_mode)) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ENXIO) return "it is a named pipe that nothing reads from";
      if (fd < 0) return Reason(errno);
      heldPipes_.push_back(fd);
      return "";
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "";
    // The file is replaced where its symbolic links lead (/dev/stdout
    // redirected to a file), as AtomicFile does.
    char target[PATH_MAX];
    return CreationRefusal(FolderOf(::realpath(path.c_str(), target) ? std::string(target) : path));
  }
  const int error = errno;
  if (error != ENOENT) return StatRefusal(path, error);
  const std::string folder = FolderOf(path);
  if (!madeFolder.empty() && SamePath(folder, madeFolder)) return "";
  struct stat folderStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0) {
    if (errno == ENOENT) return "its folder " + folder + " does not exist";
    return StatRefusal(folder, errno);
  }
  if (!S_ISDIR(folderStatus.st_mode)) return folder + " is a file, not a folder";
  return CreationRefusal(folder);
}

std::string OutputChecks::FolderRefusal(const std::string& folder) {
  if (const std::string refusal = NameRefusal(folder); !refusal.empty()) return refusal;
  struct stat status {};
  if (::stat(folder.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) return "it is a file, not a folder";
    return CreationRefusal(folder);
  }
  if (errno != ENOENT) return StatRefusal(folder, errno);
  // Made when missing: its nearest existing ancestor must take new entries.
  std::string ancestor = folder;
  for (;;) {
    ancestor = FolderOf(ancestor);
    if (::stat(ancestor.c_str(), &status) == 0) break;
    if (errno != ENOENT) return StatRefusal(ancestor, errno);
    if (ancestor == "." || ancestor == "/") return "its folder cannot be made";
  }
  if (!S_ISDIR(status.st_mode)) return ancestor + " is a file, not a folder";
  if (const std::string refusal = CreationRefusal(ancestor); !refusal.empty())
    return "the folder cannot be made: " + refusal;
  return "";
}

bool LiesInside(const std::string& inner, const std::string& outer) {
  const fs::path a = Resolved(inner);
  const fs::path b = Resolved(outer);
  auto [end, at] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end() && at != a.end();
}

bool SamePath(const std::string& a, const std::string& b) { return Resolved(a) == Resolved(b); }

}  // namespace app
