#pragma once
// Decodes a JPEG file into a new 24-bit bitmap.
#include <memory>
#include <string>

#include "platform/bitmap24.h"

namespace landscape {

// Decodes fileName (a bare name is looked up in the working folder) at the
// decoder's defaults: full size, colour, 24 bits, best quality. Fails with
// std::runtime_error: "Cannot open file <name>" when the file cannot be opened,
// a message naming the file when it is not a decodable JPEG or larger than
// 16384 pixels a side. Never ends the process.
std::unique_ptr<platform::TBitmap24> LoadJpegBitmap(const std::string& fileName);

}  // namespace landscape
