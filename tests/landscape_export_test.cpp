// The files of an export read back through the libraries' own readers
// (libpng, OpenEXR, tinygltf), and checked by the Khronos glTF Validator.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <gtest/gtest.h>
#include <png.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/landscape_build.h"
#include "app/core/landscape_export.h"
#include "app/core/texture_file_names.h"
#include "export/atomic_file.h"
#include "full_folder.h"
#include "landscape/progress.h"

namespace {

namespace fs = std::filesystem;

// A PNG as libpng reads it: every sample, 16-bit ones as their values.
struct PngImage {
  int width = 0, height = 0, channels = 0, bitDepth = 0;
  std::vector<std::uint16_t> samples;  // row by row, channel by channel
  std::uint16_t At(int x, int y, int c) const {
    return samples[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

PngImage ReadPng(const fs::path& path) {
  PngImage image;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return PngImage{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.channels = png_get_channels(png, info);
  image.bitDepth = png_get_bit_depth(png, info);
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  image.samples.reserve(static_cast<std::size_t>(image.width) * image.height * image.channels);
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int k = 0; k < image.width * image.channels; ++k)
      image.samples.push_back(image.bitDepth == 16 ? static_cast<std::uint16_t>(row[2 * k] << 8 | row[2 * k + 1])
                                                   : row[k]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return image;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// v x 255 to the nearest integer, halves to even, within 0 .. 255.
int ByteOf(long double v) { return static_cast<int>(std::clamp(std::nearbyint(v * 255.0L), 0.0L, 255.0L)); }

constexpr int kDepth = 6;
constexpr std::size_t kBudget = 1500;

// One landscape of depth 6 with the panel's other defaults ("Realistic", from
// the images in assets/), exported whole and with a triangle budget.
class LandscapeExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("orvanta_export_test_" + std::to_string(::getpid()));
    settings_.Depth = kDepth;
    built_ = std::make_unique<app::StandaloneLandscape>();
    const app::ExportKinds every = app::ApplyingKinds(settings_);
    built_->Build(settings_, {.ImagesFolder = ORVANTA_ASSETS_DIR}, app::KeptFor(every));
    const app::KeptSettings kept(settings_, app::kDefaultTextureFile);
    app::ExportLandscape(built_->Landscape, {kept, built_->Library, built_->Classes},
                         {(folder_ / "full").string(), "", every, 0});
    app::ExportKinds mesh;
    mesh.set(static_cast<std::size_t>(app::ExportKind::Gltf));
    app::ExportLandscape(built_->Landscape, {kept, built_->Library, built_->Classes},
                         {(folder_ / "budget").string(), "", mesh, kBudget});
  }
  static void TearDownTestSuite() {
    built_.reset();
    fs::remove_all(folder_);
  }

  static const landscape::tGLFractalHDS& Land() { return built_->Landscape; }
  static fs::path Full(const char* file) { return folder_ / "full" / file; }

  static inline fs::path folder_;
  static inline app::PanelSettings settings_;
  static inline std::unique_ptr<app::StandaloneLandscape> built_;
};

TEST_F(LandscapeExport, HeightmapsHoldTheirFormula) {
  const landscape::tMapOfSingle& h = Land().HeightMap;
  const int side = h.Side();
  const auto [lowest, highest] = std::minmax_element(h.Data(), h.Data() + static_cast<std::size_t>(side) * side);
  auto expected = [&](int x, int y) {
    return static_cast<std::uint16_t>(
        std::nearbyint((static_cast<long double>(h[x][y]) - *lowest) / (static_cast<long double>(*highest) - *lowest) *
                       65535.0L));
  };
  const PngImage png = ReadPng(Full("heights.png"));
  ASSERT_EQ(std::tie(png.width, png.height, png.channels, png.bitDepth), std::make_tuple(side, side, 1, 16));
  const std::string r16 = ReadBytes(Full("heights.r16"));
  ASSERT_EQ(r16.size(), static_cast<std::size_t>(side) * side * 2);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * side + x;
      const std::uint16_t raw = static_cast<std::uint16_t>(static_cast<unsigned char>(r16[2 * k]) |
                                                           static_cast<unsigned char>(r16[2 * k + 1]) << 8);
      ASSERT_EQ(png.At(x, y, 0), expected(x, y)) << x << ", " << y;
      ASSERT_EQ(raw, expected(x, y)) << x << ", " << y;
    }
}

// The heights of an OpenEXR file's channel Y, [x][row].
std::vector<std::vector<float>> ReadExrHeights(const fs::path& path) {
  Imf::InputFile exr(path.c_str());
  const Imath::Box2i window = exr.header().dataWindow();
  const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
  const Imf::Channel* y = exr.header().channels().findChannel("Y");
  EXPECT_NE(y, nullptr);
  if (!y) return {};
  EXPECT_EQ(y->type, Imf::FLOAT);
  std::vector<float> pixels(static_cast<std::size_t>(width) * height);
  Imf::FrameBuffer frame;
  frame.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(pixels.data()), sizeof(float),
                               sizeof(float) * static_cast<std::size_t>(width)));
  exr.setFrameBuffer(frame);
  exr.readPixels(window.min.y, window.max.y);
  std::vector<std::vector<float>> heights(static_cast<std::size_t>(width), std::vector<float>(height));
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) heights[x][row] = pixels[static_cast<std::size_t>(row) * width + x];
  return heights;
}

TEST_F(LandscapeExport, TheExrHoldsTheHeightsBitForBit) {
  const std::vector<std::vector<float>> exr = ReadExrHeights(Full("heights.exr"));
  const int side = Land().HeightMap.Side();
  ASSERT_EQ(exr.size(), static_cast<std::size_t>(side));
  for (int row = 0; row < side; ++row)
    for (int x = 0; x < side; ++x) {
      ASSERT_EQ(exr[x].size(), static_cast<std::size_t>(side));
      ASSERT_EQ(std::memcmp(&exr[x][row], &Land().HeightMap[x][row], 4), 0) << x << ", " << row;
    }
}

// The light map, which the build kept, as the image's formula says.
TEST_F(LandscapeExport, TheLightImageHoldsItsFormula) {
  const PngImage light = ReadPng(Full("light.png"));
  const landscape::tMapOfSingle& l = Land().LightMap;
  ASSERT_EQ(std::tie(light.width, light.height, light.channels, light.bitDepth),
            std::make_tuple(l.Side(), l.Side(), 1, 8));
  for (int y = 0; y < l.Side(); ++y)
    for (int x = 0; x < l.Side(); ++x) ASSERT_EQ(light.At(x, y, 0), ByteOf(l[x][y])) << x << ", " << y;
}

TEST_F(LandscapeExport, SplatChannelsOfEveryTexelSumTo255) {
  const PngImage first = ReadPng(Full("splat0.png")), second = ReadPng(Full("splat1.png"));
  const int side = Land().TextureSide();
  ASSERT_EQ(std::tie(first.width, first.height, first.channels, first.bitDepth), std::make_tuple(side, side, 4, 8));
  ASSERT_EQ(std::tie(second.width, second.height, second.channels, second.bitDepth),
            std::make_tuple(side, side, 4, 8));
  std::set<int> layersSeen;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      int sum = 0;
      for (int c = 0; c < 4; ++c) {
        sum += first.At(x, y, c) + second.At(x, y, c);
        if (first.At(x, y, c)) layersSeen.insert(c);
        if (second.At(x, y, c)) layersSeen.insert(4 + c);
      }
      ASSERT_EQ(sum, 255) << x << ", " << y;
    }
  // The default landscape has sea, beaches and land.
  EXPECT_GE(layersSeen.size(), 3u);
}

// A glb read back with tinygltf: its one primitive's vertices, triangles,
// bounds and indices.
struct GlbMesh {
  std::vector<float> positions;  // x, y, z
  std::vector<float> normals;
  std::vector<std::uint32_t> indices;
  std::vector<double> lowest, highest;  // the POSITION accessor's bounds
  std::size_t texCoords = 0;
};

GlbMesh ReadGlb(const fs::path& path) {
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  GlbMesh mesh;
  EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, path.string())) << error;
  EXPECT_EQ(model.meshes.size(), 1u);
  if (model.meshes.size() != 1 || model.meshes[0].primitives.size() != 1) return mesh;
  const tinygltf::Primitive& primitive = model.meshes[0].primitives[0];
  auto data = [&](int accessorIndex, int componentType, int type) -> std::pair<const unsigned char*, std::size_t> {
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(accessorIndex)];
    EXPECT_EQ(a.componentType, componentType);
    EXPECT_EQ(a.type, type);
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    return {model.buffers[static_cast<std::size_t>(view.buffer)].data.data() + view.byteOffset + a.byteOffset, a.count};
  };
  const tinygltf::Accessor& position = model.accessors[static_cast<std::size_t>(primitive.attributes.at("POSITION"))];
  mesh.lowest = position.minValues;
  mesh.highest = position.maxValues;
  auto [p, vertices] = data(primitive.attributes.at("POSITION"), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
  mesh.positions.resize(3 * vertices);
  std::memcpy(mesh.positions.data(), p, mesh.positions.size() * sizeof(float));
  auto [n, normalCount] = data(primitive.attributes.at("NORMAL"), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
  mesh.normals.resize(3 * normalCount);
  std::memcpy(mesh.normals.data(), n, mesh.normals.size() * sizeof(float));
  auto [i, indexCount] = data(primitive.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR);
  mesh.indices.resize(indexCount);
  std::memcpy(mesh.indices.data(), i, indexCount * sizeof(std::uint32_t));
  if (primitive.attributes.count("TEXCOORD_0"))
    mesh.texCoords = model.accessors[static_cast<std::size_t>(primitive.attributes.at("TEXCOORD_0"))].count;
  return mesh;
}

// normals.png holds the normals of the mesh beside it: recomputed from the
// heights in heights.exr, with the units per column, height unit and row that
// landscape.json states (the mean of the unit normals of the four triangles
// between a point and its neighbours along the axes, wrapped on a cyclic map,
// at unit length), each channel within one step; and the glb's own normals
// give the same pixels.
TEST_F(LandscapeExport, TheNormalImageHoldsTheMeshsNormals) {
  const std::vector<std::vector<float>> h = ReadExrHeights(Full("heights.exr"));
  const nlohmann::json sidecar = nlohmann::json::parse(ReadBytes(Full("landscape.json")));
  const long double sx = sidecar["world"]["x-per-column"], sy = sidecar["world"]["y-per-height-unit"],
                    sz = sidecar["world"]["z-per-row"];
  const bool cyclic = sidecar["cyclic"];
  const int n = sidecar["map-size"];
  ASSERT_EQ(h.size(), static_cast<std::size_t>(n) + 1);
  auto at = [&](int i, int j) -> long double {
    auto edge = [&](int c) { return cyclic ? (c % n + n) % n : std::clamp(c, 0, n); };
    return h[edge(i)][edge(j)];
  };
  using V = std::array<long double, 3>;
  auto unitCross = [](const V& a, const V& b) {
    const V c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const long double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    return V{c[0] / length, c[1] / length, c[2] / length};
  };
  auto pixelOf = [](long double x, long double y, long double z) {
    return std::array<int, 3>{ByteOf((x + 1) / 2), ByteOf((1 - z) / 2), ByteOf((y + 1) / 2)};
  };
  const PngImage normals = ReadPng(Full("normals.png"));
  ASSERT_EQ(std::tie(normals.width, normals.height, normals.channels, normals.bitDepth),
            std::make_tuple(n + 1, n + 1, 3, 8));
  const GlbMesh mesh = ReadGlb(Full("landscape.glb"));
  ASSERT_EQ(mesh.normals.size(), 3 * h.size() * h.size());
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const long double h0 = h[i][j];
      const V east{sx, (at(i + 1, j) - h0) * sy, 0}, west{-sx, (at(i - 1, j) - h0) * sy, 0};
      const V north{0, (at(i, j + 1) - h0) * sy, sz}, south{0, (at(i, j - 1) - h0) * sy, -sz};
      V sum{};
      for (const V& t : {unitCross(north, east), unitCross(west, north), unitCross(south, west), unitCross(east, south)})
        for (int k = 0; k < 3; ++k) sum[k] += t[k];
      const long double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
      const std::array<int, 3> expected = pixelOf(sum[0] / length, sum[1] / length, sum[2] / length);
      const float* g = &mesh.normals[3 * (static_cast<std::size_t>(j) * (n + 1) + i)];
      const std::array<int, 3> glb = pixelOf(g[0], g[1], g[2]);
      for (int c = 0; c < 3; ++c) {
        ASSERT_LE(std::abs(normals.At(i, j, c) - expected[c]), 1) << i << ", " << j << " channel " << c;
        ASSERT_LE(std::abs(normals.At(i, j, c) - glb[c]), 1) << i << ", " << j << " channel " << c << " (glb)";
      }
    }
}

// The mesh's bounds as the landscape says: the map's extent in the view's
// frame (a grid step is the renderer's Scale x and y, a height unit z / 128).
void ExpectBoundsOfTheLandscape(const GlbMesh& mesh, const landscape::tGLFractalHDS& l) {
  const landscape::tMapOfSingle& h = l.HeightMap;
  const auto [lowest, highest] = std::minmax_element(h.Data(), h.Data() + static_cast<std::size_t>(h.Side()) * h.Side());
  const platform::TGLCoordinates& s = l.RendererScale();
  const std::vector<double> low{0, static_cast<float>(*lowest * (s.z / 128.0L)), 0};
  const std::vector<double> high{static_cast<float>(l.MapSize * static_cast<long double>(s.x)),
                                 static_cast<float>(*highest * (s.z / 128.0L)),
                                 static_cast<float>(l.MapSize * static_cast<long double>(s.y))};
  EXPECT_EQ(mesh.lowest, low);
  EXPECT_EQ(mesh.highest, high);
  for (std::size_t k = 0; k < mesh.positions.size(); ++k) {
    ASSERT_GE(mesh.positions[k], mesh.lowest[k % 3]);
    ASSERT_LE(mesh.positions[k], mesh.highest[k % 3]);
  }
}

void ExpectValidIndicesAndUnitNormals(const GlbMesh& mesh) {
  const std::size_t vertices = mesh.positions.size() / 3;
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (const std::uint32_t v : mesh.indices) ASSERT_LT(v, vertices);
  for (std::size_t v = 0; v < vertices; ++v) {
    const double x = mesh.normals[3 * v], y = mesh.normals[3 * v + 1], z = mesh.normals[3 * v + 2];
    ASSERT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 1e-6) << "vertex " << v;
  }
}

TEST_F(LandscapeExport, TheGlbReadBackHasItsCountsBoundsAndIndices) {
  const GlbMesh mesh = ReadGlb(Full("landscape.glb"));
  const std::size_t side = static_cast<std::size_t>(Land().MapSize) + 1;
  EXPECT_EQ(mesh.positions.size(), 3 * side * side);
  EXPECT_EQ(mesh.indices.size(), 3 * 2 * (side - 1) * (side - 1));
  EXPECT_EQ(mesh.texCoords, side * side);
  ExpectBoundsOfTheLandscape(mesh, Land());
  ExpectValidIndicesAndUnitNormals(mesh);
}

TEST_F(LandscapeExport, TheSimplifiedGlbKeepsItsBudgetAndItsBorder) {
  const GlbMesh mesh = ReadGlb(folder_ / "budget" / "landscape.glb");
  EXPECT_LE(mesh.indices.size() / 3, kBudget);
  EXPECT_GT(mesh.indices.size() / 3, kBudget / 2);
  ExpectBoundsOfTheLandscape(mesh, Land());
  ExpectValidIndicesAndUnitNormals(mesh);
  // Every point of the map's outer border is still a vertex, where it was.
  std::set<std::tuple<float, float, float>> vertices;
  for (std::size_t v = 0; v < mesh.positions.size() / 3; ++v)
    vertices.emplace(mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]);
  const GlbMesh full = ReadGlb(Full("landscape.glb"));
  const int side = Land().MapSize + 1;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      if (i != 0 && j != 0 && i != side - 1 && j != side - 1) continue;
      const std::size_t v = static_cast<std::size_t>(j) * side + i;
      EXPECT_TRUE(vertices.count({full.positions[3 * v], full.positions[3 * v + 1], full.positions[3 * v + 2]}))
          << "border point " << i << ", " << j;
    }
}

// The material as OBJ importers read it: the texture as its diffuse map, under
// the illumination model that they take for a plain textured material without
// a warning (colour and ambient; 0 makes them warn).
TEST_F(LandscapeExport, TheMaterialFileHoldsAPlainTexturedMaterial) {
  EXPECT_EQ(ReadBytes(Full("landscape.mtl")),
            "# Orvanta landscape\nnewmtl Landscape\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nillum 1\nmap_Kd texture.png\n");
  EXPECT_NE(ReadBytes(Full("landscape.obj")).find("mtllib landscape.mtl\n"), std::string::npos);
}

TEST_F(LandscapeExport, TheKhronosValidatorFindsNoErrors) {
  const std::string command = "node " + std::string(ORVANTA_GLTF_VALIDATOR) + " " + Full("landscape.glb").string() +
                              " " + (folder_ / "budget" / "landscape.glb").string() + " 2>&1";
  std::FILE* run = ::popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string report;
  char line[512];
  while (std::fgets(line, sizeof line, run)) report += line;
  const int status = ::pclose(run);
  EXPECT_EQ(status, 0) << report << "(scripts/setup installs the validator into node_modules)";
  EXPECT_NE(report.find("landscape.glb: 0 errors"), std::string::npos) << report;
}

struct Cancelled : std::runtime_error {
  Cancelled() : std::runtime_error("cancelled") {}
};

// Where a cancel comes: at the given yield of the given task.
struct CancelPoint {
  const char* Task;
  int Yield;
};

// A cancel (a yield hook that throws) anywhere in an export ends it with the
// cancel: every thread it started is joined, and no file of the export, no
// temporary and not the folder it made stays behind.
class CancelledExport : public LandscapeExport, public testing::WithParamInterface<CancelPoint> {
 protected:
  void TearDown() override { landscape::SetYieldHook(nullptr); }
  static void CancelAtThePoint() {
    if (built_->Landscape.TaskName == point_->Task && ++yields_ == point_->Yield) throw Cancelled();
  }
  static inline const CancelPoint* point_ = nullptr;
  static inline int yields_ = 0;
};

TEST_P(CancelledExport, LeavesNoFileAndNoFolder) {
  point_ = &GetParam();
  yields_ = 0;
  landscape::SetYieldHook(&CancelAtThePoint);
  const fs::path folder = folder_ / "cancelled" / "here";
  const app::KeptSettings kept(settings_, app::kDefaultTextureFile);
  EXPECT_THROW(app::ExportLandscape(built_->Landscape, {kept, built_->Library, built_->Classes},
                                    {folder.string(), "", app::ApplyingKinds(settings_), 0}),
               Cancelled);
  landscape::SetYieldHook(nullptr);
  EXPECT_FALSE(fs::exists(folder_ / "cancelled")) << "the folders the export made stay";
}

// At depth 6 the OBJ's four blocks yield once each after the task's first
// yield; the texture is one stripe.
INSTANTIATE_TEST_SUITE_P(Points, CancelledExport,
                         testing::Values(CancelPoint{"Writing landscape.obj", 1},    // before anything
                                         CancelPoint{"Writing landscape.obj", 3},    // writing the OBJ
                                         CancelPoint{"Writing texture.png", 2},      // the texture encoded
                                         CancelPoint{"Writing heights.exr", 2},      // beside the glb's writing
                                         CancelPoint{"Writing splat1.png", 2},       // within a picture
                                         CancelPoint{"Writing landscape.json", 1}),  // everything else written
                         [](const testing::TestParamInfo<CancelPoint>& info) {
                           std::string name = std::string(info.param.Task).substr(8) + "_" +
                                              std::to_string(info.param.Yield);
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// An export into a folder where room runs out fails naming a file it could
// not write and why, and leaves nothing of itself: neither its files, nor
// temporaries, nor the folder it made; a file that was there stays.
TEST_F(LandscapeExport, AnExportThatRunsOutOfRoomLeavesNothingOfItself) {
  for (const char* sub : {"", "new/deeper"}) {
    FullFolder full(256 * 1024);
    ASSERT_FALSE(full.Path().empty());
    const fs::path folder = *sub ? fs::path(full.Path()) / sub : fs::path(full.Path());
    const app::KeptSettings kept(settings_, app::kDefaultTextureFile);
    try {
      app::ExportLandscape(built_->Landscape, {kept, built_->Library, built_->Classes},
                           {folder.string(), "", app::ApplyingKinds(settings_), 0});
      ADD_FAILURE() << "the export fitted in the room";
    } catch (const exporting::WriteError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("cannot write " + folder.string() + "/", 0), 0u) << message;
      EXPECT_NE(message.find(std::string(": ") + full.Reason()), std::string::npos) << message;
    }
    EXPECT_EQ(full.Names(), std::vector<std::string>{"old.out"}) << sub;
    EXPECT_EQ(full.OldContent(), "older output");
  }
}

// The flow map: written with River erosion or Rivers on, refused before any
// file with both off; each pixel the log of its point's drainage area over
// the log of the largest, scaled to 16 bits.
TEST(FlowExport, FlowPngReadsBackToTheLogOfTheArea) {
  const fs::path folder = fs::temp_directory_path() / ("orvanta_flow_test_" + std::to_string(::getpid()));
  app::PanelSettings settings;
  settings.Depth = kDepth;
  settings.LandCover = false;
  ASSERT_FALSE(app::KindApplies(app::ExportKind::Flow, settings));
  app::ExportKinds flow;
  flow.set(static_cast<std::size_t>(app::ExportKind::Flow));
  {
    app::StandaloneLandscape off;
    off.Build(settings, {});
    const app::KeptSettings kept(settings, app::kDefaultTextureFile);
    EXPECT_THROW(app::ExportLandscape(off.Landscape, {kept, off.Library, off.Classes}, {folder.string(), "", flow, 0}),
                 std::invalid_argument);
    EXPECT_FALSE(fs::exists(folder / "flow.png"));
  }
  settings.RiverErosion = 6;
  ASSERT_TRUE(app::ApplyingKinds(settings).test(static_cast<std::size_t>(app::ExportKind::Flow)));
  app::StandaloneLandscape built;
  built.Build(settings, {});
  const app::KeptSettings kept(settings, app::kDefaultTextureFile);
  app::ExportLandscape(built.Landscape, {kept, built.Library, built.Classes}, {folder.string(), "", flow, 0});

  const landscape::tMapOfCount& area = built.Landscape.DrainageArea();
  const int side = area.Side();
  ASSERT_EQ(side, built.Landscape.MapSize + 1);
  const std::uint32_t largest = *std::max_element(area.Data(), area.Data() + static_cast<std::size_t>(side) * side);
  ASSERT_GT(largest, 1u);
  const PngImage png = ReadPng(folder / "flow.png");
  ASSERT_EQ(std::tie(png.width, png.height, png.channels, png.bitDepth), std::make_tuple(side, side, 1, 16));
  int brightest = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const long double expected =
          std::log(static_cast<long double>(area[x][y])) / std::log(static_cast<long double>(largest)) * 65535.0L;
      ASSERT_EQ(png.At(x, y, 0), static_cast<std::uint16_t>(std::nearbyint(expected))) << x << ", " << y;
      brightest = std::max<int>(brightest, png.At(x, y, 0));
    }
  EXPECT_EQ(brightest, 65535);
  fs::remove_all(folder);
}

}  // namespace
