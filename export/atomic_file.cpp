/*
 * Writes a file so that the target is either left as it was or replaced whole. The constructor
 * resolves the target and opens a hidden temporary beside it, or, for an existing device or pipe,
 * opens the target itself. Append and SetFailure record the first failure and stop further
 * writing. Complete then flushes, syncs and closes the file, and Publish renames it over the
 * target. Withdraw undoes a Publish, and Discard, run by the destructor and on every failure,
 * removes whatever temporary is left.
 */
#include "export/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <utility>

#include "landscape/interruption.h"

namespace exporting {
namespace {

// errno of 0 means a short write that gave no reason, so a fixed text stands in.
std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : "write error"; }

// The file a path names once symbolic links are followed; the path itself when
// it names nothing yet.
std::string ResolvedTarget(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
  // Examples: "out/h.raw" gives "out", "/h.raw" gives "/", and "h.raw" gives ".".
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside the target that no other writer uses: ".h.raw.1234-5.part".
std::string TemporaryNameFor(const std::string& target) {
  // Shared by every AtomicFile in the process and atomic, so two files writing the same target at
  // once, even on different threads, still get different names.
  static std::atomic<unsigned> counter{0};
  std::string folder = FolderOf(target);
  // This keeps a target in the root folder from getting a double slash: "/h.raw" with pid 1234 and
  // counter 5 becomes "/.h.raw.1234-5.part".
  if (folder != "/") folder += '/';
  return folder + "." + BaseNameOf(target) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + ".part";
}

// Opens a descriptor for writing; a pipe without a reader fails at once
// instead of blocking.
int OpenForWriting(const std::string& name, int flags, mode_t mode) {
  // O_NONBLOCK matters only for the open: a FIFO with no reader fails with ENXIO at once. The flag
  // is then cleared, so later writes block as usual.
  const int fd = ::open(name.c_str(), flags | O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    // close may change errno, so the open's or fcntl's reason is saved and restored for the
    // caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

// The default order of UINT64_MAX makes an error with no recorded failure sort after every
// recorded one.
WriteError::WriteError(const std::string& name, const std::string& reason, std::uint64_t order)
    : std::runtime_error("cannot write " + name + ": " + reason), order_(order) {}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) throw WriteError(path_, "no file name");
  target_ = ResolvedTarget(path_);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw WriteError(path_, "it is a folder");

  int fd = -1;
  // For a device or pipe, temporary_ stays empty. That is what makes Complete skip the fsync and
  // Publish skip the rename.
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or pipe cannot be replaced by renaming (and must not be).
    fd = OpenForWriting(target_, O_TRUNC, 0);
    if (fd < 0) throw WriteError(path_, SystemReason(errno));
  } else {
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;  // the umask applies to a new file
    // Only a name collision (EEXIST) tries again, with the next counter value. Any other error
    // ends the loop at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      temporary_ = TemporaryNameFor(target_);
      fd = OpenForWriting(temporary_, O_CREAT | O_EXCL, mode);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      const int error = errno;
      // The last name tried was never created by this object, so there is nothing to remove.
      temporary_.clear();
      throw WriteError(path_, SystemReason(error));
    }
    // open applied the umask; a replaced file keeps exactly its permissions.
    if (exists) ::fchmod(fd, mode);
  }
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    const int error = errno;
    ::close(fd);
    // fdopen failed, so the descriptor is closed here. stream_ is still null, so Discard only
    // unlinks the temporary.
    Discard();
    throw WriteError(path_, SystemReason(error));
  }
}

AtomicFile::~AtomicFile() {
  // A published file has had its temporary renamed away. Discard then would remove nothing of it.
  if (!published_) Discard();
}

bool AtomicFile::Append(const void* data, std::size_t size) noexcept {
  // After the first failure every append is refused, so the recorded reason stays the first one.
  if (Failed() || !stream_) return false;
  if (const int signal = landscape::InterruptionSignal(); signal != 0) {
    SetFailure(std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"));
    return false;
  }
  // errno is reset so that a short fwrite which sets no errno is reported as "write error" and not
  // as a stale reason.
  errno = 0;
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
    SetFailure(SystemReason(errno));
    return false;
  }
  return true;
}

void AtomicFile::SetFailure(const std::string& reason) noexcept {
  static std::atomic<std::uint64_t> failures{0};
  // Only the first reason is kept. failureOrder_ comes from a counter shared by all files, so of
  // several failing files, the smallest order failed first.
  if (Failed()) return;
  failure_ = reason.empty() ? "write error" : reason;
  failureOrder_ = failures.fetch_add(1);
}

void AtomicFile::Complete() {
  if (completed_ || published_) return;
  // Marking the failure first keeps fflush from ever being given a null stream.
  if (!stream_) SetFailure("the file is closed");
  if (!Failed() && std::fflush(stream_) != 0) SetFailure(SystemReason(errno));
  // On the disk before the rename, so that a crash cannot leave an empty or
  // partial file under the target's name.
  if (!Failed() && !temporary_.empty() && ::fsync(::fileno(stream_)) != 0) SetFailure(SystemReason(errno));
  if (stream_) {
    // The stream is closed even after a failure, so the descriptor is never left open.
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (!Failed() && closed != 0) SetFailure(SystemReason(errno));
  }
  // FailAndDiscard throws, so completed_ stays false. A later call finds the failure still
  // recorded and throws it again.
  if (Failed()) FailAndDiscard();
  completed_ = true;
}

void AtomicFile::Publish() {
  if (published_) return;
  Complete();
  // The temporary is in the target's folder, so the rename replaces the target in one step. A
  // directly written device or pipe has no temporary and is skipped.
  if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    SetFailure(SystemReason(errno));
    FailAndDiscard();
  }
  // After the rename the temporary's name no longer exists, so nothing is left for Discard to
  // remove.
  temporary_.clear();
  published_ = true;
}

// Publish runs Complete itself first.
void AtomicFile::Commit() { Publish(); }

void AtomicFile::Withdraw() noexcept {
  if (!published_) return;
  struct stat status {};
  // Only a regular file is removed, so a device or pipe that was written directly stays.
  if (::stat(target_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(target_.c_str());
  published_ = false;
}

void AtomicFile::FailAndDiscard() {
  Discard();
  throw WriteError(path_, failure_, failureOrder_);
}

void AtomicFile::Discard() noexcept {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

// Append's result is not needed here: a failed append is recorded, and Commit throws it through
// Complete.
void WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFile file(path);
  file.Append(data, size);
  file.Commit();
}

}  // namespace exporting
