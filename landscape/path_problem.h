#pragma once
// What the system's failure to reach a path means, in the words a user of a
// desktop program reads, for every message about an input or output path.
#include <string>

namespace landscape {

// "its path goes round a loop of symbolic links" (ELOOP), "the path is longer
// than the system takes" (ENAMETOOLONG), "a part of its path is a file, not a
// folder" (ENOTDIR), "a folder on its path cannot be opened: Permission
// denied" (EACCES); the system's own words otherwise.
std::string PathProblem(int error);

}  // namespace landscape
