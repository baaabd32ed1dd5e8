#pragma once
// Opens a file for reading only when it is a regular file. A named pipe, a
// device or a folder given where a picture is expected would block the reader
// forever or feed it without end; they are refused before anything is read.
#include <cstdint>
#include <string>

namespace landscape {

// Which file an open file is and the state it was in: its device and inode,
// size, and the times of its last change of content and of status (the latter
// moves with every write and cannot be set back), so that a file rewritten,
// replaced or touched since then compares unequal.
struct FileIdentity {
  std::uint64_t Device = 0, Inode = 0, Size = 0;
  std::int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
  std::int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

class InputFile {
 public:
  // Opens name (a bare name is looked up in the working folder) for reading.
  // The open never blocks, also on a named pipe without a writer. Problems
  // with the file are not thrown: see Opened, Missing and Problem.
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // A regular file, open for reading (in blocking mode).
  bool Opened() const { return descriptor_ >= 0; }
  // Nothing of that name exists (or a folder on its path is missing).
  bool Missing() const { return missing_; }
  // Why the file is not open, such as "it is a named pipe, not a regular
  // file" or the system's reason; empty when it is open or missing.
  const std::string& Problem() const { return problem_; }
  // The size in bytes when the file was opened.
  std::uint64_t Size() const { return size_; }
  // The file and its state when it was opened.
  const FileIdentity& Identity() const { return identity_; }

  int Descriptor() const { return descriptor_; }
  // Hands the descriptor over to the caller, who closes it from then on.
  int Release();

 private:
  int descriptor_ = -1;
  bool missing_ = false;
  std::string problem_;
  std::uint64_t size_ = 0;
  FileIdentity identity_;
};

}  // namespace landscape
