// Output files are written whole or not at all, whatever writes them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "export/gltf_file.h"
#include "export/height_files.h"
#include "export/obj_file.h"
#include "export/png_file.h"
#include "export/raw_heights.h"
#include "export/shading_images.h"
#include "export/splat_png.h"
#include "export/terrain_mesh.h"
#include "export/texture_png.h"
#include "shading_fixture.h"

namespace {

namespace fs = std::filesystem;

// A folder in which writing fails for lack of room after 64 KiB: a small
// tmpfs mounted on it where the test may mount one, else a file-size limit on
// the process (writes past it fail with "File too large"). The folder holds
// an older output file, which a failed write must leave as it was.
class FullFolder {
 public:
  FullFolder() {
    char pattern[] = "/tmp/orvanta_full_XXXXXX";
    if (!::mkdtemp(pattern)) return;
    path_ = pattern;
    mounted_ = ::mount("tmpfs", pattern, "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    if (!mounted_) {
      ::getrlimit(RLIMIT_FSIZE, &previousLimit_);
      rlimit limit = previousLimit_;
      limit.rlim_cur = 64 * 1024;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    }
    std::ofstream(path_ + "/old.out") << "older output";
  }
  ~FullFolder() {
    if (path_.empty()) return;
    if (mounted_) {
      ::umount2(path_.c_str(), MNT_DETACH);
    } else {
      ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
      ::signal(SIGXFSZ, previousSignal_);
    }
    fs::remove_all(path_);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  const std::string& Path() const { return path_; }
  const char* Reason() const { return mounted_ ? "No space left on device" : "File too large"; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    return names;
  }
  std::string OldContent() const {
    std::ifstream in(path_ + "/old.out");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
  bool mounted_ = false;
  rlimit previousLimit_{};
  sighandler_t previousSignal_ = SIG_DFL;
};

// Pseudo-random bytes, which no compression shrinks.
std::uint8_t NoiseByte(std::uint32_t k) {
  k = (k ^ 61u) ^ (k >> 16);
  k *= 9u;
  k ^= k >> 4;
  k *= 0x27d4eb2du;
  return static_cast<std::uint8_t>(k >> 15);
}

// A height map of side x side noise heights.
landscape::tMapOfSingle NoiseHeights(int side) {
  landscape::tMapOfSingle heights;
  heights.Resize(side);
  for (int x = 0; x < side; ++x)
    for (int y = 0; y < side; ++y) heights[x][y] = NoiseByte(static_cast<std::uint32_t>(x * 7919 + y)) * 16.0f + y;
  return heights;
}

// A normal map of side x side unit normals in noise directions.
landscape::tMapOfVector NoiseNormals(int side) {
  landscape::tMapOfVector normals;
  normals.Resize(side);
  for (int x = 0; x < side; ++x)
    for (int y = 0; y < side; ++y) {
      const std::uint32_t k = static_cast<std::uint32_t>(x * 7919 + y);
      const float a = NoiseByte(3 * k) / 255.0f - 0.5f, b = NoiseByte(3 * k + 1) / 255.0f - 0.5f;
      const float length = std::sqrt(a * a + 1 + b * b);
      normals[x][y] = {a / length, 1 / length, b / length, 0};
    }
  return normals;
}

struct Writer {
  const char* label;
  std::function<void(const std::string& path)> write;
};

class FailedWrite : public testing::TestWithParam<Writer> {};

TEST_P(FailedWrite, LeavesNoFileAndSaysWhy) {
  FullFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  for (const char* name : {"new.out", "old.out"}) {
    const std::string path = folder.Path() + "/" + name;
    try {
      GetParam().write(path);
      ADD_FAILURE() << GetParam().label << " wrote " << name << " to a full disk";
    } catch (const exporting::WriteError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": " + folder.Reason());
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.out"}) << GetParam().label << " writing " << name;
    EXPECT_EQ(folder.OldContent(), "older output");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FailedWrite,
    testing::Values(
        Writer{"buffer",
               [](const std::string& path) {
                 std::vector<std::uint8_t> bytes(256 * 1024);
                 for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = NoiseByte(static_cast<std::uint32_t>(k));
                 exporting::WriteFileAtomically(path, bytes.data(), bytes.size());
               }},
        Writer{"raw_heights",
               [](const std::string& path) {
                 landscape::tMapOfSingle heights;
                 heights.Resize(257);  // 264,196 bytes, as at depth 8
                 exporting::WriteRawHeights(path, heights);
               }},
        Writer{"texture_png",
               [](const std::string& path) {
                 shading_test::ShadedLandscape s(64, false, 8);
                 s.land.TextureScale = 4;
                 s.land.SetLandCoverCallback(
                     {[](void*, landscape::tGLBaseRandomHDS*, int x, int y, double, platform::TVector4f) {
                        const std::uint32_t k = static_cast<std::uint32_t>(y) * 4096u + static_cast<std::uint32_t>(x);
                        return platform::TColorVector{NoiseByte(3 * k) / 255.0f, NoiseByte(3 * k + 1) / 255.0f,
                                                      NoiseByte(3 * k + 2) / 255.0f, 1};
                      },
                      nullptr});
                 s.land.ComputeNormals();
                 s.land.ResetLightMap();
                 s.land.CreateTextures();
                 exporting::WriteTexturePng(path, s.land, s.library);
               }},
        Writer{"heights_png16", [](const std::string& path) {
                 const landscape::tMapOfSingle heights = NoiseHeights(257);
                 exporting::WriteHeightsPng16(path, heights, exporting::BoundsOf(heights));
               }},
        Writer{"heights_r16", [](const std::string& path) {
                 const landscape::tMapOfSingle heights = NoiseHeights(257);
                 exporting::WriteHeightsR16(path, heights, exporting::BoundsOf(heights));
               }},
        Writer{"heights_exr", [](const std::string& path) { exporting::WriteHeightsExr(path, NoiseHeights(257)); }},
        Writer{"normals_png", [](const std::string& path) { exporting::WriteNormalsPng(path, NoiseNormals(257)); }},
        Writer{"light_png",
               [](const std::string& path) {
                 landscape::tMapOfSingle light = NoiseHeights(513);
                 for (int x = 0; x < light.Side(); ++x)
                   for (int y = 0; y < light.Side(); ++y) light[x][y] = NoiseByte(static_cast<std::uint32_t>(x * 7919 + y)) / 255.0f;
                 exporting::WriteLightPng(path, light);
               }},
        Writer{"splat_png",
               [](const std::string& path) {
                 std::vector<std::uint8_t> layers(1024 * 1024);
                 for (std::size_t k = 0; k < layers.size(); ++k) layers[k] = NoiseByte(static_cast<std::uint32_t>(k)) % 6;
                 exporting::WriteSplatPng(path, layers.data(), 1024, 0);
               }},
        Writer{"glb",
               [](const std::string& path) {
                 const landscape::tMapOfSingle heights = NoiseHeights(257);
                 exporting::WriteGlb(path, exporting::GridMesh(heights, NoiseNormals(257), {}, {}, true), nullptr);
               }},
        Writer{"obj",
               [](const std::string& path) {
                 const landscape::tMapOfSingle heights = NoiseHeights(257);
                 // Its material file goes beside it and must not stay behind either.
                 exporting::WriteObj(path, path + ".mtl", "x.mtl",
                                     exporting::GridMesh(heights, NoiseNormals(257), {}, {}, true), "texture.png");
               }}),
    [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.label); });

TEST(PngFile, LibpngsOwnErrorBecomesTheMessageAndLeavesNoFile) {
  const fs::path folder = fs::temp_directory_path() / ("orvanta_png_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "empty.png").string();
  try {
    exporting::WritePngFile(path, {0, 4, 8, exporting::PngColour::Grey}, [](int, std::uint8_t*) {});
    ADD_FAILURE() << "a PNG without columns was written";
  } catch (const exporting::WriteError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": Invalid IHDR data (Image width is zero in IHDR)");
  }
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
}

}  // namespace
