#pragma once
// Loads a picture file of any format Qt can read into a 24-bit bitmap.
#include <QString>

#include "platform/bitmap24.h"

namespace app {

// Reads fileName (a bare name is looked up in the working folder). Fails with
// std::runtime_error "Could not open file: <fileName>" when the file is missing
// or not a readable picture.
platform::TBitmap24 LoadPictureBitmap(const QString& fileName);

}  // namespace app
