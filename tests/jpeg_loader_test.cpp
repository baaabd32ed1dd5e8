#include "landscape/jpeg_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/jpeg_writer.h"

namespace {

std::string CorpusFile(const std::string& name) { return std::string(ORVANTA_TEST_DATA_DIR) + "/jpeg/" + name; }

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message of the runtime_error that loading path throws, or "" if it loads.
std::string LoadError(const std::string& path) {
  try {
    landscape::LoadJpegBitmap(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// Distinct colours in 8 x 8 blocks, so that a uniform block survives JPEG at
// full quality and chroma almost exactly and any flip or channel swap shows.
platform::TColor24 BlockColour(int bx, int by) {
  const int red = 20 + 40 * bx;
  const int green = 230 - 60 * by;
  const int blue = (bx + by) % 2 ? 200 : 60;
  return static_cast<platform::TColor24>(red | (green << 8) | (blue << 16));
}

TEST(JpegLoader, DecodesKnownPatternTopRowFirstInBlueGreenRedOrder) {
  constexpr int kWidth = 40, kHeight = 24;  // not square: a transposition shows
  platform::TBitmap24 pattern(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pattern.SetPixel(x, y, BlockColour(x / 8, y / 8));
  const std::vector<std::uint8_t> jpeg = tools::EncodeJpeg(pattern, {.quality = 100, .fullChroma = true});

  const auto decoded = landscape::LoadJpegBitmapFromMemory(jpeg.data(), jpeg.size(), "pattern");
  ASSERT_EQ(decoded->Width(), kWidth);
  ASSERT_EQ(decoded->Height(), kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const platform::TColor24 want = BlockColour(x / 8, y / 8);
      const std::uint8_t* got = decoded->ScanLine(y) + 3 * x;
      EXPECT_NEAR(got[0], (want >> 16) & 0xFF, 2) << "blue at " << x << "," << y;
      EXPECT_NEAR(got[1], (want >> 8) & 0xFF, 2) << "green at " << x << "," << y;
      EXPECT_NEAR(got[2], want & 0xFF, 2) << "red at " << x << "," << y;
    }
  }
}

TEST(JpegLoader, LoadsCommittedColourFileByName) {
  const auto image = landscape::LoadJpegBitmap(CorpusFile("valid_colour.jpg"));
  EXPECT_EQ(image->Width(), 16);
  EXPECT_EQ(image->Height(), 8);
  // Red grows to the right, green downwards (see make_jpeg_corpus).
  EXPECT_LT(image->ScanLine(4)[2], image->ScanLine(4)[3 * 15 + 2]);
  EXPECT_LT(image->ScanLine(0)[1], image->ScanLine(7)[1]);
}

TEST(JpegLoader, TurnsGreyscaleIntoGreyColourPixels) {
  const auto image = landscape::LoadJpegBitmap(CorpusFile("valid_grey.jpg"));
  ASSERT_EQ(image->Width(), 8);
  ASSERT_EQ(image->Height(), 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t* p = image->ScanLine(y) + 3 * x;
      EXPECT_EQ(p[0], p[1]);
      EXPECT_EQ(p[1], p[2]);
      EXPECT_NEAR(p[0], (y * 8 + x) * 4, 8);
    }
  }
}

TEST(JpegLoader, MissingFileFailsWithCannotOpen) {
  const std::string path = CorpusFile("no_such_file.jpg");
  EXPECT_EQ(LoadError(path), "Cannot open file " + path);
  EXPECT_EQ(LoadError(""), "Cannot open file ");
}

// Files named like an image that must be refused before anything is read.
struct RefusedFile {
  const char* label;
  // Makes the file at path.
  void (*make)(const std::string& path);
  std::string reason;  // the message after "Cannot read file <path>: "
};

void MakeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); }
void MakeNamedPipe(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
void LinkToZeroDevice(const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }
// One byte more than the loader reads; sparse, so it costs no disk space.
void MakeOversizedFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(landscape::kMaxJpegFileBytes + 1)), 0);
  ::close(fd);
}

class JpegLoaderRefusal : public testing::TestWithParam<RefusedFile> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvanta_refusal_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_P(JpegLoaderRefusal, RefusesBeforeReadingAndNamesTheReason) {
  const std::string path = folder_ + "/Sea.jpg";
  GetParam().make(path);
  // A loader that blocked on the file would never return: it is given a few
  // seconds, then released by a writer (for a pipe) and failed.
  auto load = std::async(std::launch::async, [&] { return LoadError(path); });
  if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << "loading " << GetParam().label << " did not return";
  }
  EXPECT_EQ(load.get(), "Cannot read file " + path + ": " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    NotAPicture, JpegLoaderRefusal,
    testing::Values(RefusedFile{"folder", &MakeFolder, "it is a folder, not a file"},
                    RefusedFile{"named_pipe", &MakeNamedPipe, "it is a named pipe, not a regular file"},
                    RefusedFile{"link_to_dev_zero", &LinkToZeroDevice, "it is a device, not a regular file"},
                    RefusedFile{"oversized_file", &MakeOversizedFile,
                                "its 1610612737 bytes are more than a picture of at most 16384 x 16384 pixels needs"}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.label); });

struct BrokenFile {
  const char* name;
  const char* reason;  // part of the message after the file's name
};

class JpegLoaderBrokenFile : public testing::TestWithParam<BrokenFile> {};

TEST_P(JpegLoaderBrokenFile, FailsWithMessageNamingTheFile) {
  const std::string path = CorpusFile(GetParam().name);
  const std::string message = LoadError(path);
  EXPECT_EQ(message.rfind("Cannot decode JPEG file " + path + ": ", 0), 0u) << message;
  EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, JpegLoaderBrokenFile,
    testing::Values(BrokenFile{"empty.jpg", "Empty input file"},
                    BrokenFile{"wrong_magic.jpg", "Not a JPEG file"},
                    BrokenFile{"truncated_header.jpg", "Premature end of JPEG file"},
                    BrokenFile{"truncated_scan.jpg", "Premature end of JPEG file"},
                    BrokenFile{"corrupt_huffman_data.jpg", "Huffman"},
                    BrokenFile{"corrupt_huffman_table.jpg", "Huffman"},
                    BrokenFile{"too_wide.jpg", "16385 x 8 pixels is larger than 16384 pixels a side"},
                    BrokenFile{"too_tall.jpg", "16 x 20000 pixels is larger than 16384 pixels a side"},
                    BrokenFile{"cmyk.jpg", "CMYK images are not supported"}),
    [](const testing::TestParamInfo<BrokenFile>& info) {
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

TEST(JpegLoader, EveryTruncationOfAValidFileFails) {
  const std::vector<std::uint8_t> whole = ReadBytes(CorpusFile("valid_colour.jpg"));
  ASSERT_GT(whole.size(), 100u);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + size);
    EXPECT_THROW(landscape::LoadJpegBitmapFromMemory(part.data(), part.size(), "part"), std::runtime_error)
        << size << " of " << whole.size() << " bytes";
  }
}

TEST(JpegLoader, SizeLimitAcceptsItsOwnValue) {
  const std::vector<std::uint8_t> jpeg = ReadBytes(CorpusFile("valid_colour.jpg"));  // 16 x 8
  EXPECT_NO_THROW(landscape::LoadJpegBitmapFromMemory(jpeg.data(), jpeg.size(), "small", 16));
  EXPECT_THROW(landscape::LoadJpegBitmapFromMemory(jpeg.data(), jpeg.size(), "small", 15), std::runtime_error);
}

// The message LoadJpegBitmapFromMemory throws, or "" when it decodes.
std::string MemoryLoadError(const std::vector<std::uint8_t>& jpeg, std::optional<std::uint64_t> allowance) {
  try {
    landscape::LoadJpegBitmapFromMemory(jpeg.data(), jpeg.size(), "claim.jpg", landscape::kMaxJpegSide, allowance);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// A grey picture of side x side pixels, one flat colour: the fewest bytes a
// picture of that size can take.
std::vector<std::uint8_t> FlatPicture(int side, bool progressive) {
  const std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * side, 128);
  return tools::EncodeJpeg(grey.data(), side, side, tools::JpegSamples::kGrey,
                           {.quality = 1, .progressive = progressive});
}

struct Claim {
  const char* label;
  std::vector<std::uint8_t> jpeg;
  std::optional<std::uint64_t> allowance;  // the memory the process may take; the machine's when empty
  std::string refusal;  // after "Cannot decode JPEG file claim.jpg: ", or "" when it decodes
};

class JpegClaim : public testing::TestWithParam<Claim> {};

// What a header claims is judged before any pixel is made: a size its data
// cannot hold, or one that needs more memory than there is, is refused at
// once, while the smallest honest pictures of their size still decode.
TEST_P(JpegClaim, IsRefusedFromTheHeaderWhenItCannotBeTrue) {
  const Claim& c = GetParam();
  const std::string message = MemoryLoadError(c.jpeg, c.allowance);
  EXPECT_EQ(message, c.refusal.empty() ? "" : "Cannot decode JPEG file claim.jpg: " + c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, JpegClaim,
    testing::Values(
        Claim{"16384_square_in_a_few_hundred_bytes", ReadBytes(CorpusFile("claims_16384_square.jpg")), {},
              "its 322 bytes cannot hold the 16384 x 16384 pixels its header claims"},
        Claim{"more_than_the_memory_there_is", ReadBytes(CorpusFile("claims_16384_square.jpg")), 500'000'000,
              "its 16384 x 16384 pixels would need 0.9 GB, more than the 0.5 GB this process may still take"},
        Claim{"flat_baseline", FlatPicture(2048, false), {}, ""},
        Claim{"flat_progressive", FlatPicture(2048, true), {}, ""},
        Claim{"progressive_beyond_the_memory_there_is", FlatPicture(2048, true), 12'000'000,
              "its 2048 x 2048 pixels would need 0.1 GB, more than the 0.0 GB this process may still take"}),
    [](const testing::TestParamInfo<Claim>& info) { return std::string(info.param.label); });

}  // namespace
