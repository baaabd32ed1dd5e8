#pragma once
// The procedural recipes behind the seven texture images of the "Realistic"
// land cover. Every image tiles without a seam: all its noise repeats over
// the image, because the samplers repeat each image across the landscape.
#include <string>
#include <vector>

#include "platform/bitmap24.h"

namespace tools {

// Each recipe paints a size x size image (size at least 64)
// seen from straight above, the same pixels for the same size every time.
platform::TBitmap24 MakeMossTexture(int size);
platform::TBitmap24 MakeSeaTexture(int size);
platform::TBitmap24 MakeSnowTexture(int size);
platform::TBitmap24 MakeRockTexture(int size);
platform::TBitmap24 MakeDarkSandTexture(int size);
platform::TBitmap24 MakeEarthGrassTexture(int size);
platform::TBitmap24 MakeLightSandTexture(int size);

struct TextureImage {
  std::string fileName;  // as the landscape build looks it up
  platform::TBitmap24 (*make)(int size);
  int size;     // pixels a side
  int quality;  // JPEG quality it is written at
};

// The seven images, in the order the build loads them.
const std::vector<TextureImage>& TextureImages();

}  // namespace tools
