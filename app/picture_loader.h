#pragma once
// Loads a picture file of any format Qt can read into a 24-bit bitmap.
#include <QString>

#include "platform/bitmap24.h"

namespace app {

// Reads fileName (a bare name is looked up in the working folder), up to
// landscape::kMaxJpegSide pixels a side, the limit of the texture images.
// Fails with std::runtime_error: "Could not open file: <fileName>" when the
// file is missing or not a readable picture; the same with the reason in
// parentheses, before anything is read, when it is not a regular file (a
// folder, a named pipe, a device: the open never blocks); "The picture
// <fileName> is too large: <w> x <h> pixels, more than <limit> pixels a side".
platform::TBitmap24 LoadPictureBitmap(const QString& fileName);

}  // namespace app
