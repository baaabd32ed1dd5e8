/*
 * Turns the error number of a failed path access into words for a user: plain wording for four
 * common codes, and the system's own message for the rest.
 */
#include "landscape/path_problem.h"

#include <cerrno>
#include <cstring>

namespace landscape {

std::string PathProblem(int error) {
  switch (error) {
    case ELOOP: return "its path goes round a loop of symbolic links";
    case ENAMETOOLONG: return "the path is longer than the system takes";
    case ENOTDIR: return "a part of its path is a file, not a folder";
    case EACCES: return std::string("a folder on its path cannot be opened: ") + std::strerror(error);
    default: return std::strerror(error);
  }
}

}  // namespace landscape
