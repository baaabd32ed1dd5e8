// Decoded pictures kept between builds: a file in the same state is not
// decoded again, and one that changed in any way is, whatever its name and
// times say.
#include "landscape/jpeg_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/jpeg_writer.h"

namespace {

namespace fs = std::filesystem;

// A one-colour picture whose blue is blue, written to path.
void WritePicture(const fs::path& path, int blue) {
  platform::TBitmap24 image(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.SetPixel(x, y, static_cast<platform::TColor24>(40 | (90 << 8) | (blue << 16)));
  const std::vector<std::uint8_t> jpeg = tools::EncodeJpeg(image, {.quality = 100, .fullChroma = true});
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
}

int BlueOf(const platform::TBitmap24& picture) { return picture.ScanLine(8)[3 * 8]; }

class JpegCache : public testing::Test {
 protected:
  void SetUp() override {
    landscape::ClearJpegCache();
    folder_ = fs::temp_directory_path() / ("orvanta-jpeg-cache-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    landscape::ClearJpegCache();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(JpegCache, AnUnchangedFileIsDecodedOnce) {
  const fs::path file = folder_ / "moss.jpg";
  WritePicture(file, 200);
  const auto first = landscape::CachedJpegBitmap(file.string());
  const auto again = landscape::CachedJpegBitmap(file.string());
  EXPECT_EQ(again.get(), first.get());
  EXPECT_NEAR(BlueOf(*first), 200, 2);
}

// Rewritten in place with its modification time set back, replaced by
// another file under its name, or gone: never the old picture.
TEST_F(JpegCache, AChangedFileIsDecodedAgain) {
  const fs::path file = folder_ / "moss.jpg";
  WritePicture(file, 200);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const auto first = landscape::CachedJpegBitmap(file.string());

  WritePicture(file, 60);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const auto rewritten = landscape::CachedJpegBitmap(file.string());
  EXPECT_NE(rewritten.get(), first.get());
  EXPECT_NEAR(BlueOf(*rewritten), 60, 2);

  const fs::path other = folder_ / "other.jpg";
  WritePicture(other, 120);
  fs::rename(other, file);
  const auto replaced = landscape::CachedJpegBitmap(file.string());
  EXPECT_NEAR(BlueOf(*replaced), 120, 2);
  EXPECT_NEAR(BlueOf(*first), 200, 2) << "a picture handed out stays as it was";

  fs::remove(file);
  EXPECT_THROW(landscape::CachedJpegBitmap(file.string()), std::runtime_error);
}

// Two names of one file share its picture; a file that is no picture fails
// every time.
TEST_F(JpegCache, ANameIsOnlyTheWayToTheFile) {
  const fs::path file = folder_ / "moss.jpg";
  WritePicture(file, 200);
  const fs::path link = folder_ / "link.jpg";
  fs::create_symlink(file, link);
  EXPECT_EQ(landscape::CachedJpegBitmap(file.string()).get(), landscape::CachedJpegBitmap(link.string()).get());

  const fs::path broken = folder_ / "broken.jpg";
  std::ofstream(broken) << "not a picture";
  EXPECT_THROW(landscape::CachedJpegBitmap(broken.string()), std::runtime_error);
  EXPECT_THROW(landscape::CachedJpegBitmap(broken.string()), std::runtime_error);
}

}  // namespace
