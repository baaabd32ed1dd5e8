// Output files are written whole or not at all, whatever writes them.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "export/commit_queue.h"
#include "export/gltf_file.h"
#include "export/height_files.h"
#include "export/obj_file.h"
#include "export/png_file.h"
#include "export/raw_heights.h"
#include "export/shading_images.h"
#include "export/splat_png.h"
#include "export/terrain_mesh.h"
#include "export/texture_png.h"
#include "full_folder.h"
#include "shading_fixture.h"

namespace {

namespace fs = std::filesystem;

// Pseudo-random bytes, which no compression shrinks.
std::uint8_t NoiseByte(std::uint32_t k) {
  // Each step wraps in 32 bits and folds high bits into low ones or multiplies, so neighbouring k
  // give unrelated results. The cast keeps bits 15 to 22 of the mixed value.
  k = (k ^ 61u) ^ (k >> 16);
  k *= 9u;
  k ^= k >> 4;
  k *= 0x27d4eb2du;
  return static_cast<std::uint8_t>(k >> 15);
}

// A height map of side x side noise heights.
landscape::tMapOfSingle NoiseHeights(int side) {
  // Each height is a noise byte times 16 plus y, from 0 up to 4080 + y. The y term adds a slope
  // across the map. The hash input x * 7919 + y is distinct for every point while side stays below
  // 7919; for example x = 1, y = 2 gives 7921.
  landscape::tMapOfSingle heights;
  heights.Resize(side);
  for (int x = 0; x < side; ++x)
    for (int y = 0; y < side; ++y) heights[x][y] = NoiseByte(static_cast<std::uint32_t>(x * 7919 + y)) * 16.0f + y;
  return heights;
}

// Writes path through write(file) and commits it, as an export does.
template <typename Write>
void Committed(const std::string& path, Write write) {
  // When write throws, Commit is never reached and the exception leaves Committed with the file
  // uncommitted.
  exporting::AtomicFile file(path);
  write(file);
  file.Commit();
}

struct Writer {
  const char* label;
  std::function<void(const std::string& path)> write;
};

class FailedWrite : public testing::TestWithParam<Writer> {};

// FullFolder's disk has no room left and holds old.out with "older output". Writing under a new
// name and over old.out must each throw a WriteError reading "cannot write <path>: <reason>".
// Afterwards only old.out may remain, with its old content, so no temporary and no partial file
// may stay.
TEST_P(FailedWrite, LeavesNoFileAndSaysWhy) {
  FullFolder folder;
  // With an empty folder path the paths below would become "/new.out" at the root, so the test
  // stops before writing anything.
  ASSERT_FALSE(folder.Path().empty());
  for (const char* name : {"new.out", "old.out"}) {
    const std::string path = folder.Path() + "/" + name;
    try {
      GetParam().write(path);
      // Reached only when the writer returned normally instead of throwing.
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
                 // 256 KiB of noise bytes, which compression cannot make smaller.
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
                        // Each pixel takes three consecutive noise indices for red, green and
                        // blue, keyed by y * 4096 + x, so the texture holds colour noise and its
                        // PNG cannot be shrunk.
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
                 // A generic lambda, so Committed can hand it the AtomicFile as auto&.
                 Committed(path, [&](auto& file) {
                   exporting::WriteHeightsPng16(file, heights, exporting::BoundsOf(heights));
                 });
               }},
        Writer{"heights_r16", [](const std::string& path) {
                 const landscape::tMapOfSingle heights = NoiseHeights(257);
                 Committed(path, [&](auto& file) {
                   exporting::WriteHeightsR16(file, heights, exporting::BoundsOf(heights));
                 });
               }},
        Writer{"heights_exr",
               [](const std::string& path) {
                 Committed(path, [](auto& file) { exporting::WriteHeightsExr(file, NoiseHeights(257)); });
               }},
        Writer{"normals_png",
               [](const std::string& path) {
                 Committed(path, [](auto& file) { exporting::WriteNormalsPng(file, NoiseHeights(257), {}, false); });
               }},
        Writer{"light_png",
               [](const std::string& path) {
                 // NoiseHeights only gives the map its 513-point side. The loop then replaces
                 // every value with a noise byte / 255, which lies in 0 to 1.
                 landscape::tMapOfSingle light = NoiseHeights(513);
                 for (int x = 0; x < light.Side(); ++x)
                   for (int y = 0; y < light.Side(); ++y) light[x][y] = NoiseByte(static_cast<std::uint32_t>(x * 7919 + y)) / 255.0f;
                 Committed(path, [&](auto& file) { exporting::WriteLightPng(file, light); });
               }},
        Writer{"splat_png",
               [](const std::string& path) {
                 std::vector<std::uint8_t> layers(1024 * 1024);
                 // % 6 keeps every layer index between 0 and 5.
                 for (std::size_t k = 0; k < layers.size(); ++k) layers[k] = NoiseByte(static_cast<std::uint32_t>(k)) % 6;
                 Committed(path, [&](auto& file) { exporting::WriteSplatPng(file, layers.data(), 1024, 0); });
               }},
        Writer{"glb",
               [](const std::string& path) {
                 const landscape::tMapOfSingle heights = NoiseHeights(257);
                 exporting::WriteGlb(path, exporting::GridMesh(heights, {}, false, true), nullptr);
               }},
        Writer{"obj",
               [](const std::string& path) {
                 const landscape::tMapOfSingle heights = NoiseHeights(257);
                 // Its material file goes beside it and must not stay behind either.
                 exporting::AtomicFile obj(path), mtl(path + ".mtl");
                 exporting::WriteObj(obj, mtl, "x.mtl", exporting::GridMesh(heights, {}, false, true),
                                     "texture.png");
                 obj.Commit();
                 mtl.Commit();
               }}),
    [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.label); });

// Files committed in the background, in order: a failed commit is reported,
// naming its file, to the next question, and the files queued after it are
// discarded, while those before it stay.
// The full grid formed a range at a time, as the mesh writers ask for it,
// equals the grid mesh held whole, whatever the range: starting within a row
// of points, at a cell's second triangle, a single element or none.
TEST(GridMeshSource, EveryRangeEqualsTheWholeMesh) {
  // A 9-point side gives 81 vertices and 8 × 8 cells of 2 triangles, so 128 triangles; {0, 81} and
  // {0, 128} are the full ranges. Vertex range 5..23 starts inside the first row of 9 points,
  // 40..41 is a single point, 80..81 is the last and 7..7 is empty. Triangle range 1..2 starts at
  // the first cell's second triangle.
  constexpr int kSide = 9;
  const landscape::tMapOfSingle heights = NoiseHeights(kSide);
  const exporting::AxisScale frame{1.5, 0.03, 2.25};
  const exporting::TerrainMesh whole = exporting::GridMesh(heights, frame, true, true);
  const exporting::GridMeshSource source(heights, frame, true, true);
  ASSERT_EQ(source.VertexCount(), whole.VertexCount());
  ASSERT_EQ(source.TriangleCount(), whole.TriangleCount());
  struct Range {
    std::size_t First, Last;
  };
  for (const Range r : {Range{0, 81}, Range{5, 23}, Range{40, 41}, Range{80, 81}, Range{7, 7}}) {
    const std::size_t n = r.Last - r.First;
    // Three floats per position and per normal, two per texture coordinate, for the n elements of
    // the range.
    std::vector<float> positions(3 * n), normalsOut(3 * n), texCoords(2 * n);
    source.Vertices(r.First, r.Last, positions.data(), normalsOut.data(), texCoords.data());
    // The whole mesh's arrays are read from the range's first element onward.
    EXPECT_TRUE(std::equal(positions.begin(), positions.end(), &whole.Positions[3 * r.First])) << r.First;
    EXPECT_TRUE(std::equal(normalsOut.begin(), normalsOut.end(), &whole.Normals[3 * r.First])) << r.First;
    EXPECT_TRUE(std::equal(texCoords.begin(), texCoords.end(), &whole.TexCoords[2 * r.First])) << r.First;
  }
  for (const Range r : {Range{0, 128}, Range{1, 2}, Range{15, 33}, Range{127, 128}, Range{3, 3}}) {
    std::vector<std::uint32_t> indices(3 * (r.Last - r.First));
    source.Triangles(r.First, r.Last, indices.data());
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), &whole.Indices[3 * r.First])) << r.First;
  }
  // The bounds are compared with exact float equality, so the source must reach the same floats as
  // the whole mesh's arrays.
  float lowest[3], highest[3], wholeLowest[3], wholeHighest[3];
  source.PositionBounds(lowest, highest);
  exporting::MeshArrays(whole).PositionBounds(wholeLowest, wholeHighest);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lowest[k], wholeLowest[k]) << k;
    EXPECT_EQ(highest[k], wholeHighest[k]) << k;
  }
}

// Three files are queued, and the second is given a failure. The queue must pass that failure once
// to its callback, throw it again from Completed and from PublishAll, and leave none of the three
// files behind: not the complete first and third, nor a temporary.
TEST(CommitQueue, AFailedCompletionIsReportedAndNoneOfTheFilesIsLeft) {
  // The process id in the folder name keeps concurrent test runs out of each other's folders.
  const fs::path folder = fs::temp_directory_path() / ("orvanta_commits_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  auto file = [&](const char* name, const char* failure) {
    auto f = std::make_unique<exporting::AtomicFile>((folder / name).string());
    f->Append("bytes", 5);
    if (failure) f->SetFailure(failure);
    return f;
  };
  std::vector<std::string> failures;
  {
    exporting::CommitQueue queue([&](std::exception_ptr failure) {
      try {
        // Rethrowing the exception_ptr is how the callback reaches the WriteError and its message.
        std::rethrow_exception(failure);
      } catch (const exporting::WriteError& e) {
        failures.push_back(e.what());
      }
    });
    queue.Complete(file("first.out", nullptr));
    queue.Complete(file("second.out", "the disk went away"));
    queue.Complete(file("third.out", nullptr));
    // Polls in 100 ms waits until every queued completion has finished.
    while (!queue.AllDone(std::chrono::milliseconds(100))) {
    }
    const std::string expected = "cannot write " + (folder / "second.out").string() + ": the disk went away";
    try {
      queue.Completed();
      ADD_FAILURE() << "a failed file was completed";
    } catch (const exporting::WriteError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_THROW(queue.PublishAll(), exporting::WriteError);
    EXPECT_EQ(failures, std::vector<std::string>{expected});
  }
  EXPECT_TRUE(fs::is_empty(folder)) << "neither the complete files nor a temporary stay";
  fs::remove_all(folder);
}

TEST(CommitQueue, PublishesTheCompletedFilesInTheirOrderOnlyWhenAsked) {
  const fs::path folder = fs::temp_directory_path() / ("orvanta_publish_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Built without a failure callback.
  exporting::CommitQueue queue;
  for (const char* name : {"b.out", "a.out"}) {
    auto f = std::make_unique<exporting::AtomicFile>((folder / name).string());
    // Appends the first 5 bytes of the name, which is exactly "b.out" or "a.out" without its
    // terminator.
    f->Append(name, 5);
    queue.Complete(std::move(f));
  }
  while (!queue.AllDone(std::chrono::milliseconds(100))) {
  }
  EXPECT_FALSE(fs::exists(folder / "a.out")) << "published before the set was complete";
  EXPECT_FALSE(fs::exists(folder / "b.out")) << "published before the set was complete";
  // PublishAll returns the paths in queued order, b before a, not in name order.
  EXPECT_EQ(queue.PublishAll(), (std::vector<std::string>{(folder / "b.out").string(), (folder / "a.out").string()}));
  EXPECT_TRUE(fs::exists(folder / "a.out"));
  EXPECT_TRUE(fs::exists(folder / "b.out"));
  fs::remove_all(folder);
}

TEST(PngFile, LibpngsOwnErrorBecomesTheMessageAndLeavesNoFile) {
  const fs::path folder = fs::temp_directory_path() / ("orvanta_png_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "empty.png").string();
  try {
    // Width 0 makes libpng reject the header before any row is asked for, so the filler does
    // nothing. libpng's own wording must follow "cannot write <path>: ".
    exporting::WritePngFile(path, {0, 4, 8, exporting::PngColour::Grey}, [](int, int, std::uint8_t*) {});
    ADD_FAILURE() << "a PNG without columns was written";
  } catch (const exporting::WriteError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": Invalid IHDR data (Image width is zero in IHDR)");
  }
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
}

// A picture's rows as libpng reads them back from f, one after the other;
// empty when libpng finds the file damaged (a bad checksum, a short stream).
std::vector<std::uint8_t> ReadPngRows(std::FILE* f, exporting::PngLayout& layout) {
  std::vector<std::uint8_t> rows;
  // libpng reports errors by jumping back to the setjmp below. That branch frees both structs and
  // returns an empty vector, so the caller sees any read failure as no rows.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  layout.Width = static_cast<int>(png_get_image_width(png, info));
  layout.Height = static_cast<int>(png_get_image_height(png, info));
  layout.BitDepth = png_get_bit_depth(png, info);
  const int channels = png_get_channels(png, info);
  // One channel reads as Grey, three as Rgb, and any other count as Rgba.
  layout.Colour = channels == 1 ? exporting::PngColour::Grey
                                : channels == 3 ? exporting::PngColour::Rgb : exporting::PngColour::Rgba;
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  rows.resize(rowBytes * static_cast<std::size_t>(layout.Height));
  // Rows are stored back to back, each png_get_rowbytes long, so row y starts at rowBytes * y.
  for (int y = 0; y < layout.Height; ++y) png_read_row(png, rows.data() + rowBytes * y, nullptr);
  png_read_end(png, nullptr);  // reads the stream to its end, checking its checksum
  png_destroy_read_struct(&png, &info, nullptr);
  return rows;
}

// Pixels that compress a little, as landscapes do: a slope with noise; or,
// with noise alone, pixels that no compression shrinks.
std::uint8_t PictureByte(std::size_t row, std::size_t b, bool noise) {
  // In the slope, row and b / 7 set the value and n % 5 adds 0 to 4 of noise, truncated to 8 bits.
  // Row 2, byte 14 gives 2 + 2 + n % 5.
  const std::uint8_t n = NoiseByte(static_cast<std::uint32_t>(row * 131071 + b));
  return noise ? n : static_cast<std::uint8_t>(row + b / 7 + n % 5);
}

exporting::PngRowsFiller PictureRows(const exporting::PngLayout& layout, bool noise) {
  const std::size_t rowBytes = exporting::PngRowBytes(layout);
  // Fills rows first to first + count - 1 into a buffer that begins at row first, each row
  // rowBytes long. It depends only on its arguments, so two fillers made from one layout give the
  // same bytes.
  return [rowBytes, noise](int first, int count, std::uint8_t* rows) {
    for (int y = first; y < first + count; ++y)
      for (std::size_t b = 0; b < rowBytes; ++b) rows[(y - first) * rowBytes + b] = PictureByte(y, b, noise);
  };
}

struct PictureCase {
  exporting::PngLayout Layout;
  bool Noise = false;
};

// Large pictures are compressed in stripes of rows on both cores; each reads
// back whole, whatever its shape against the stripes (rows longer than a
// stripe, a last stripe cut short) or its content (noise, which deflate can
// only store), and the bytes do not depend on the cores.
class StripedPng : public testing::TestWithParam<PictureCase> {};

// Writes the picture, reads it back through libpng and checks the layout and every byte. It then
// requires the file to be identical to EncodePng run on this thread only, so the output must not
// depend on how many threads compress it.
TEST_P(StripedPng, ReadsBackWholeAndTheSameOnOneCore) {
  const exporting::PngLayout layout = GetParam().Layout;
  const bool noise = GetParam().Noise;
  const fs::path folder = fs::temp_directory_path() / ("orvanta_striped_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "picture.png").string();
  exporting::WritePngFile(path, layout, PictureRows(layout, noise));

  exporting::PngLayout read;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  const std::vector<std::uint8_t> rows = ReadPngRows(f, read);
  std::fclose(f);
  ASSERT_FALSE(rows.empty()) << "libpng could not read the picture back";
  EXPECT_EQ(read.Width, layout.Width);
  EXPECT_EQ(read.Height, layout.Height);
  EXPECT_EQ(read.BitDepth, layout.BitDepth);
  EXPECT_EQ(read.Colour, layout.Colour);
  const std::size_t rowBytes = exporting::PngRowBytes(layout);
  for (std::size_t y = 0; y < static_cast<std::size_t>(layout.Height); ++y)
    for (std::size_t b = 0; b < rowBytes; ++b)
      ASSERT_EQ(rows[y * rowBytes + b], PictureByte(y, b, noise)) << y << ", " << b;

  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(file == exporting::EncodePng("picture.png", layout, PictureRows(layout, noise),
                                           exporting::BlockSharing::ThisThreadOnly));
  fs::remove_all(folder);
}

// Row bytes are 3003 for 1001 RGB, 1226 for 613 grey at 16 bits, 12 for 3 RGBA over 70001 rows,
// and 300001 for the wide grey picture. The last case repeats the first shape with noise pixels.
INSTANTIATE_TEST_SUITE_P(Shapes, StripedPng,
                         testing::Values(PictureCase{{1001, 397, 8, exporting::PngColour::Rgb}},
                                         PictureCase{{613, 1201, 16, exporting::PngColour::Grey}},
                                         PictureCase{{3, 70001, 8, exporting::PngColour::Rgba}},
                                         PictureCase{{300001, 3, 8, exporting::PngColour::Grey}},
                                         PictureCase{{1001, 397, 8, exporting::PngColour::Rgb}, true}));

// A filler that fails on a stripe far from the first, on whichever core:
// its exception comes out of the writer, which leaves no file.
TEST(PngFile, AFailingFillerLeavesNoFile) {
  // 2000 × 2000 RGB, with a filler that throws once a stripe reaches past row 1500.
  const fs::path folder = fs::temp_directory_path() / ("orvanta_png_fill_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const exporting::PngLayout layout{2000, 2000, 8, exporting::PngColour::Rgb};
  const exporting::PngRowsFiller rows = PictureRows(layout, false);
  EXPECT_THROW(exporting::WritePngFile((folder / "failed.png").string(), layout,
                                       [&](int first, int count, std::uint8_t* out) {
                                         // A stripe of rows 1400 to 1599 (first 1400, count 200)
                                         // gives 1600 > 1500 and throws. The runtime_error must
                                         // reach the caller as it was thrown, and no file may
                                         // stay.
                                         if (first + count > 1500) throw std::runtime_error("no pixels");
                                         rows(first, count, out);
                                       }),
               std::runtime_error);
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
}

}  // namespace
