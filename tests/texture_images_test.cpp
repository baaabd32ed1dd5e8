// The committed texture images: present, decodable, tileable and roughly the
// colour their names promise.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "landscape/jpeg_loader.h"

namespace {

// Channel means scaled to 0..1, so the colour checks below do not depend on the 8-bit range.
struct MeanColour {
  double red, green, blue;  // 0..1
};

// Sums every pixel byte per channel slot, then divides by 255 times the pixel count; a 256 x 256
// image of all-255 bytes gives 65536 * 255 / (255 * 65536) = 1 per channel.
MeanColour Mean(const platform::TBitmap24& image) {
  double sum[3] = {0, 0, 0};
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      for (int c = 0; c < 3; ++c) sum[c] += image.ScanLine(y)[3 * x + c];
  const double n = 255.0 * image.Width() * image.Height();
  // Slot 0 goes to blue and slot 2 to red, so each pixel's bytes are read in blue, green, red
  // order.
  return {sum[2] / n, sum[1] / n, sum[0] / n};
}

// Mean absolute difference of all channels between column a and column b.
double ColumnStep(const platform::TBitmap24& image, int a, int b) {
  double sum = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int c = 0; c < 3; ++c) sum += std::abs(image.ScanLine(y)[3 * a + c] - image.ScanLine(y)[3 * b + c]);
  // Divides by three channels per row, giving the mean byte difference down the column.
  return sum / (3.0 * image.Height());
}

// The same measure between rows a and b, taken over all RowBytes bytes of each scan line rather
// than channel by channel.
double RowStep(const platform::TBitmap24& image, int a, int b) {
  double sum = 0;
  for (std::size_t i = 0; i < image.RowBytes(); ++i) sum += std::abs(image.ScanLine(a)[i] - image.ScanLine(b)[i]);
  return sum / static_cast<double>(image.RowBytes());
}

// Pairs an asset file name with the colour check its mean must pass.
struct ImageCase {
  const char* file;
  bool (*looksRight)(const MeanColour&);
};

class TextureImage : public testing::TestWithParam<ImageCase> {
 protected:
  std::unique_ptr<platform::TBitmap24> Load() const {
    return landscape::LoadJpegBitmap(std::string(ORVANTA_ASSETS_DIR) + "/" + GetParam().file);
  }
};

TEST_P(TextureImage, IsSquareAndAtLeast256PixelsASide) {
  const auto image = Load();
  EXPECT_EQ(image->Width(), image->Height());
  EXPECT_GE(image->Width(), 256);
}

// The samplers repeat each image, so the step from the last column to the
// first must look like any other step between neighbouring JPEG blocks.
TEST_P(TextureImage, TilesWithoutASeam) {
  const auto image = Load();
  const int w = image->Width(), h = image->Height();
  double blockColumns = 0, blockRows = 0;
  int count = 0;
  // Averages the steps across each 8-pixel block boundary: for a width of 256, b runs 8, 16, ...,
  // 248, so count is 31. Rows reuse the width as their bound, which holds only because the images
  // are square.
  for (int b = 8; b < w; b += 8, ++count) {
    blockColumns += ColumnStep(*image, b - 1, b);
    blockRows += RowStep(*image, b - 1, b);
  }
  // The wrap step may be at most 1.5 times the block average; the + 1 keeps a perfectly flat
  // image, whose average is 0, from failing the strict comparison.
  EXPECT_LT(ColumnStep(*image, w - 1, 0), 1.5 * blockColumns / count + 1);
  EXPECT_LT(RowStep(*image, h - 1, 0), 1.5 * blockRows / count + 1);
}

TEST_P(TextureImage, HasTheColourOfItsName) {
  const MeanColour mean = Mean(*Load());
  EXPECT_TRUE(GetParam().looksRight(mean)) << mean.red << ", " << mean.green << ", " << mean.blue;
}

// Moss and grass get 0.2 added by the "Realistic" land cover, so they stay dark.
bool DarkGreen(const MeanColour& m) { return m.green > m.red && m.green > m.blue && m.green < 0.4; }
bool SeaBlue(const MeanColour& m) { return m.blue > m.green && m.green > m.red && m.blue < 0.6; }
bool NearWhite(const MeanColour& m) { return m.red > 0.8 && m.green > 0.8 && m.blue >= m.red; }
// Grey means green in 0.3..0.6 with red and blue each within 0.04 of it.
bool MidGrey(const MeanColour& m) {
  return m.green > 0.3 && m.green < 0.6 && std::abs(m.red - m.green) < 0.04 && std::abs(m.blue - m.green) < 0.04;
}
bool DarkSand(const MeanColour& m) { return m.red > m.green && m.green > m.blue && m.red > 0.2 && m.red < 0.45; }
// With red > green > blue, blue above 0.55 puts every channel above 0.55.
bool LightSand(const MeanColour& m) { return m.red > m.green && m.green > m.blue && m.blue > 0.55; }

INSTANTIATE_TEST_SUITE_P(Assets, TextureImage,
                         testing::Values(ImageCase{"mousse_1.jpg", DarkGreen}, ImageCase{"Sea.jpg", SeaBlue},
                                         ImageCase{"004_neige.jpg", NearWhite},
                                         ImageCase{"017Roche.jpg", MidGrey},
                                         ImageCase{"058terresable-sombre.jpg", DarkSand},
                                         ImageCase{"nature073-Terre+Herbe.jpg", DarkGreen},
                                         ImageCase{"057terresable-Clair.jpg", LightSand}),
                         [](const testing::TestParamInfo<ImageCase>& info) {
                           // Test names keep only the letters and digits before the first dot, so
                           // "nature073-Terre+Herbe.jpg" becomes "nature073TerreHerbe".
                           std::string name;
                           for (const char* p = info.param.file; *p && *p != '.'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
