#pragma once
// Writes an output file whole or not at all. The bytes go to a temporary file
// beside the target, which is renamed over the target only once everything is
// written and on the disk: a full disk, a failing library or an exception on
// the way leaves the target as it was and no temporary behind, and the failure
// says which file and why ("cannot write h.raw: No space left on device").
// Writing several files all or nothing (an export) completes each first and
// renames them only when every one is complete.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace exporting {

// A failed write; what() is "cannot write <name>: <reason>". Order() tells
// failures apart by when they happened: of several files failing at once (a
// full disk), the smallest came first.
class WriteError : public std::runtime_error {
 public:
  WriteError(const std::string& name, const std::string& reason, std::uint64_t order = UINT64_MAX);
  std::uint64_t Order() const { return order_; }

 private:
  std::uint64_t order_;
};

class AtomicFile {
 public:
  // Starts writing path: a temporary file in the same folder, with the
  // permissions of the file it replaces (or the usual ones for a new file).
  // An existing target that is a device or a named pipe (/dev/stdout) cannot
  // be replaced: it is written directly. Throws WriteError when the target is
  // a folder or the temporary cannot be made (a missing or read-only folder).
  explicit AtomicFile(std::string path);
  // Removes the temporary unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The path as given; error messages name it.
  const std::string& Path() const { return path_; }

  // Appends size bytes. After a failure returns false, keeps the system's
  // reason (Failure) and ignores later appends; once the process is asked to
  // stop (landscape/interruption.h) every append fails, so that a writer on
  // any thread ends soon. Never throws, so that C libraries may call it from
  // their write callbacks.
  bool Append(const void* data, std::size_t size) noexcept;
  // Records reason as the failure, unless one was recorded before: for a
  // library that reports its own errors, such as libpng's messages.
  void SetFailure(const std::string& reason) noexcept;
  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }

  // Flushes the file, syncs it to the disk and closes it, ready to be
  // published. Throws WriteError with the first failure (an earlier
  // Append's, or the flush's, sync's or close's), after removing the
  // temporary. Does nothing the second time.
  void Complete();
  // Renames the completed file over the target (a device or a pipe, written
  // directly, has nothing to rename). Throws WriteError, after removing the
  // temporary, when the rename fails.
  void Publish();
  // Complete, then Publish.
  void Commit();
  // Removes the file Publish put in place: the undoing of a set of files
  // that failed after some were published. A file it replaced is not back.
  void Withdraw() noexcept;

 private:
  void Discard() noexcept;
  [[noreturn]] void FailAndDiscard();

  std::string path_;
  std::string target_;     // path_ with symbolic links resolved: the file replaced
  std::string temporary_;  // empty when writing straight into a device or pipe
  std::FILE* stream_ = nullptr;
  std::string failure_;
  std::uint64_t failureOrder_ = UINT64_MAX;  // when failure_ was recorded, among all files
  bool completed_ = false;  // synced and closed
  bool published_ = false;  // renamed into place
};

// Writes size bytes from data as the whole of path, atomically as above.
// Throws WriteError on failure.
void WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace exporting
