#pragma once
// Decodes a JPEG file into a new 24-bit bitmap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap24.h"

namespace landscape {

// The largest width or height the loader accepts, in pixels.
inline constexpr int kMaxJpegSide = 16384;

// Decodes fileName (a bare name is looked up in the working folder) at the
// decoder's defaults: full size, colour, 24 bits, best quality. Greyscale
// images come out as grey colour pixels. Fails with std::runtime_error:
// "Cannot open file <name>" when the file cannot be opened, a message naming
// the file when it is not a decodable JPEG (truncated or corrupt data counts,
// even where the library itself would only warn and fill in), is CMYK, or is
// larger than kMaxJpegSide pixels a side. Never ends the process; releases
// everything it took on every path.
std::unique_ptr<platform::TBitmap24> LoadJpegBitmap(const std::string& fileName);

// The same decoding from a buffer of size bytes (data may be null when size is
// 0). nameForMessages stands for the file in error messages; maxSide (at most
// kMaxJpegSide) lowers the size limit, which a fuzzer uses to stay fast.
std::unique_ptr<platform::TBitmap24> LoadJpegBitmapFromMemory(const std::uint8_t* data, std::size_t size,
                                                              const std::string& nameForMessages,
                                                              int maxSide = kMaxJpegSide);

}  // namespace landscape
