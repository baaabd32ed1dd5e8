/*
 * Opens a file without blocking and keeps it only when fstat shows a regular file, which is then
 * put back into blocking mode; its size and identity come from that same fstat. A failed open is
 * sorted into missing (no such entry, or a path part that is not a folder) or another problem.
 * Once the file is open, every refusal closes the descriptor before returning. Release hands the
 * descriptor out so the destructor no longer closes it.
 */
#include "landscape/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "landscape/path_problem.h"

namespace landscape {
namespace {

// Why a file of this kind is not read.
const char* RefusalOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

}  // namespace

InputFile::InputFile(const std::string& name) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer; for a regular
  // file the flag changes nothing and is cleared below.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      missing_ = true;
    } else {
      problem_ = PathProblem(errno);
    }
    return;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    problem_ = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem_ = RefusalOf(status.st_mode);
  } else {
    // Only O_NONBLOCK is cleared; the other status flags read by F_GETFL are written back
    // unchanged.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) problem_ = std::strerror(errno);
  }
  // Any branch above that set a problem leaves no descriptor open.
  if (!problem_.empty()) {
    ::close(fd);
    return;
  }
  descriptor_ = fd;
  size_ = static_cast<std::uint64_t>(status.st_size);
  identity_ = {.Device = static_cast<std::uint64_t>(status.st_dev),
               .Inode = static_cast<std::uint64_t>(status.st_ino),
               .Size = size_,
               .ModifiedSeconds = status.st_mtim.tv_sec,
               .ModifiedNanoseconds = status.st_mtim.tv_nsec,
               .ChangedSeconds = status.st_ctim.tv_sec,
               .ChangedNanoseconds = status.st_ctim.tv_nsec};
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int InputFile::Release() {
  const int fd = descriptor_;
  descriptor_ = -1;
  return fd;
}

}  // namespace landscape
