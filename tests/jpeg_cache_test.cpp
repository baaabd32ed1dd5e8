// Decoded pictures kept between builds: a file in the same state is not
// decoded again, and one that changed in any way is, whatever its name and
// times say; a file that changed just before it was read is not kept.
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
#include <thread>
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

// The files here are written by the test itself, so they have not settled;
// cache_ keeps them all the same, as the program's cache keeps older files.
class JpegCache : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("orvanta-jpeg-cache-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  landscape::JpegCache cache_{landscape::kJpegCacheBytes, std::chrono::nanoseconds(0)};
};

TEST_F(JpegCache, AnUnchangedFileIsDecodedOnce) {
  const fs::path file = folder_ / "moss.jpg";
  WritePicture(file, 200);
  const auto first = cache_.Load(file.string());
  const auto again = cache_.Load(file.string());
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
  const auto first = cache_.Load(file.string());

  // Past one tick of the file clock, so that the rewrite's change time differs
  // (the program's cache makes sure of that by its settle time).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  WritePicture(file, 60);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const auto rewritten = cache_.Load(file.string());
  EXPECT_NE(rewritten.get(), first.get());
  EXPECT_NEAR(BlueOf(*rewritten), 60, 2);

  const fs::path other = folder_ / "other.jpg";
  WritePicture(other, 120);
  fs::rename(other, file);
  const auto replaced = cache_.Load(file.string());
  EXPECT_NEAR(BlueOf(*replaced), 120, 2);
  EXPECT_NEAR(BlueOf(*first), 200, 2) << "a picture handed out stays as it was";

  fs::remove(file);
  EXPECT_THROW(cache_.Load(file.string()), std::runtime_error);
}

// Two names of one file share its picture; a file that is no picture fails
// every time.
TEST_F(JpegCache, ANameIsOnlyTheWayToTheFile) {
  const fs::path file = folder_ / "moss.jpg";
  WritePicture(file, 200);
  const fs::path link = folder_ / "link.jpg";
  fs::create_symlink(file, link);
  EXPECT_EQ(cache_.Load(file.string()).get(), cache_.Load(link.string()).get());

  const fs::path broken = folder_ / "broken.jpg";
  std::ofstream(broken) << "not a picture";
  EXPECT_THROW(cache_.Load(broken.string()), std::runtime_error);
  EXPECT_THROW(cache_.Load(broken.string()), std::runtime_error);
}

// A file written just now may be rewritten within the same tick of the file
// clock, unnoticed by its times: until it settles it is decoded at every read,
// changed or not.
TEST_F(JpegCache, AFileChangedJustBeforeItIsReadIsNotKept) {
  const fs::path file = folder_ / "moss.jpg";
  WritePicture(file, 200);
  landscape::JpegCache settling(landscape::kJpegCacheBytes, landscape::kJpegSettleTime);
  const auto first = settling.Load(file.string());
  EXPECT_NE(settling.Load(file.string()).get(), first.get());
}

// Past its size the cache lets the pictures used longest ago go.
TEST_F(JpegCache, KeepsNoMoreThanItsSize) {
  const fs::path a = folder_ / "a.jpg", b = folder_ / "b.jpg";
  WritePicture(a, 200);
  WritePicture(b, 100);
  landscape::JpegCache small(16 * 16 * 3, std::chrono::nanoseconds(0));  // room for one picture
  const auto firstA = small.Load(a.string());
  EXPECT_EQ(small.Load(a.string()).get(), firstA.get());
  const auto firstB = small.Load(b.string());
  EXPECT_EQ(small.Load(b.string()).get(), firstB.get());
  EXPECT_NE(small.Load(a.string()).get(), firstA.get()) << "a made room for b";
}

}  // namespace
