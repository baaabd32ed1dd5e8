#pragma once
// Checks, before any work, that each output can be written where it is asked
// for: a build of minutes must not be lost to a folder that was missing or
// read-only from the start. The words say what is wrong with the path, for a
// message that names the option or the dialog's field first:
//   --heights /ro/h.raw: cannot create files in /ro: Read-only file system
// A check is a snapshot: the writing itself still reports what goes wrong
// later (a full disk).
#include <string>
#include <vector>

namespace app {

class OutputChecks {
 public:
  OutputChecks() = default;
  // Closes the named pipes held open.
  ~OutputChecks();
  OutputChecks(const OutputChecks&) = delete;
  OutputChecks& operator=(const OutputChecks&) = delete;

  // Why a file cannot be written at path now, or "": the path too long or
  // looping through symbolic links, a part of it not a folder, its folder
  // missing (unless it is madeFolder, which an export makes first) or one where
  // no file can be created (tried with a temporary file, removed at once), or
  // the path a folder, a socket or a named pipe that nothing reads from. A
  // named pipe that is read is held open until this object goes, so that the
  // check does not end its reader's input; a device is written as it is.
  std::string FileRefusal(const std::string& path, const std::string& madeFolder = {});

  // Why an export cannot write its files into folder now, or "": as
  // FileRefusal, for a folder that exists or can be made (its nearest
  // existing ancestor takes new entries).
  std::string FolderRefusal(const std::string& folder);

 private:
  std::vector<int> heldPipes_;
};

// Whether inner lies strictly inside outer, both as the system resolves them
// (symbolic links followed where the paths exist).
bool LiesInside(const std::string& inner, const std::string& outer);

// Whether two paths name one file or folder, as the system resolves them.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace app
