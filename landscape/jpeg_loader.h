#pragma once
// Decodes a JPEG file into a new 24-bit bitmap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "landscape/input_file.h"
#include "platform/bitmap24.h"

namespace landscape {

// The largest width or height the loader accepts, in pixels.
inline constexpr int kMaxJpegSide = 16384;

// The largest file the loader reads: twice the raw pixels of the largest
// picture. Pure noise at quality 100 without chroma subsampling, the costliest
// content a JPEG encoder meets, takes 1.37 times its raw pixels with libjpeg's
// standard Huffman tables (under 1 with optimised ones); the rest leaves room
// for metadata such as Exif thumbnails and colour profiles.
inline constexpr std::uint64_t kMaxJpegFileBytes = 2ull * 3 * kMaxJpegSide * kMaxJpegSide;

// Decodes fileName (a bare name is looked up in the working folder) at the
// decoder's defaults: full size, colour, 24 bits, best quality, reading the
// file as the decoder asks for it. Greyscale images come out as grey colour
// pixels. Fails with std::runtime_error: "Cannot open file <name>" when no
// such file exists; "Cannot read file <name>: <reason>", before anything is
// read, when it is not a regular file (a folder, a named pipe, a device: the
// open never blocks) or is larger than kMaxJpegFileBytes; a message naming the
// file when it is not a decodable JPEG (truncated or corrupt data counts, even
// where the library itself would only warn and fill in), is CMYK, or is larger
// than kMaxJpegSide pixels a side. From the header alone, before any pixel is
// made, it refuses a picture whose decoding would need more memory than the
// process may still take (AvailableMemoryBytes) and one whose first scan
// needs more bytes than the file has (a header claiming a size its data
// cannot hold). Never ends the process; releases everything it took on every
// path.
std::unique_ptr<platform::TBitmap24> LoadJpegBitmap(const std::string& fileName);
// The same for a file that input has opened under fileName: reads it from
// input's descriptor, which it takes over.
std::unique_ptr<platform::TBitmap24> LoadJpegBitmap(InputFile& input, const std::string& fileName);

// The same decoding from a buffer of size bytes (data may be null when size is
// 0). nameForMessages stands for the file in error messages; maxSide (at most
// kMaxJpegSide) lowers the size limit, which a fuzzer uses to stay fast;
// memoryAllowance, when given, stands for the memory the process may still
// take.
std::unique_ptr<platform::TBitmap24> LoadJpegBitmapFromMemory(const std::uint8_t* data, std::size_t size,
                                                              const std::string& nameForMessages,
                                                              int maxSide = kMaxJpegSide,
                                                              std::optional<std::uint64_t> memoryAllowance = {});

}  // namespace landscape
