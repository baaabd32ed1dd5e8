#pragma once
// libjpeg reports a failure by calling error_exit, whose default handler ends
// the process. The handlers here jump back instead, to the setjmp of the
// function that called the library, with the library's message kept for the
// error that function reports. Such functions must hold no C++ object with a
// destructor, so that the jump skips no clean-up.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace landscape {

struct JpegFailure {
  jpeg_error_mgr manager;  // first member: libjpeg sees only this part
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline JpegFailure* FailureOf(j_common_ptr info) { return reinterpret_cast<JpegFailure*>(info->err); }

[[noreturn]] inline void JumpWithLibraryMessage(j_common_ptr info) {
  JpegFailure* failure = FailureOf(info);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// For error_exit.
inline void JumpOnJpegError(j_common_ptr info) { JumpWithLibraryMessage(info); }

}  // namespace landscape
