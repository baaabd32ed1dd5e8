#pragma once
// An output stream over an AtomicFile, for libraries that write to a
// std::ostream.
#include <ostream>
#include <streambuf>

#include "export/atomic_file.h"

namespace exporting {

// Hands every byte straight to the file (which buffers); after a failed
// append the stream goes bad and the file keeps the reason for Commit.
class AtomicFileStreamBuf : public std::streambuf {
 public:
  explicit AtomicFileStreamBuf(AtomicFile& file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return file_.Append(&byte, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    return count > 0 && file_.Append(data, static_cast<std::size_t>(count)) ? count : 0;
  }

 private:
  AtomicFile& file_;
};

}  // namespace exporting
