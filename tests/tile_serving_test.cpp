// How the landscape serves height tiles: tile origins anywhere on the plane,
// material names and texture scales, rounding and saturation of heights, the
// bounds handler, and the release of the per-tile textures on destruction.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"
#include "platform/terrain_renderer.h"

namespace {

using landscape::tGLFractalHDS;
using platform::THeightData;
using platform::THeightDataType;

constexpr auto kSmallInt = THeightDataType::hdtSmallInt;
constexpr int kWholePlane = 2147483646;

// The height written at map point (x, y): every tile cell tells where it was read.
float Marker(int x, int y) { return static_cast<float>(100 * x + y); }

// A landscape of MapSize 16 linked to a renderer of TileSize 8 whose library the
// test fills; the renderer and library outlive the landscape.
class TileServing : public ::testing::Test {
 protected:
  TileServing() {
    renderer.MaterialLibrary = &library;
    landscape = std::make_unique<tGLFractalHDS>();
    landscape->SetTerrainRenderer(&renderer);
    landscape->SetDepth(4);
    landscape->Name = "Landscape";
    WriteMarkers();
  }
  void WriteMarkers() {
    for (int x = 0; x <= landscape->MapSize; ++x)
      for (int y = 0; y <= landscape->MapSize; ++y) landscape->HeightMap[x][y] = Marker(x, y);
  }
  // The 9 x 9 tile at (left, top) of the given type, prepared afresh. It stays
  // valid until the fixture ends.
  const THeightData& FreshTile(int left, int top, THeightDataType type = kSmallInt) {
    landscape->MarkDirty(-kWholePlane, -kWholePlane, kWholePlane, kWholePlane);
    held_.push_back(landscape->GetData(left, top, 9, type));
    return *held_.back();
  }
  ~TileServing() override {
    if (landscape)
      for (THeightData* t : held_) landscape->Release(t);
  }

  platform::TGLMaterialLibrary library;
  platform::TGLTerrainRenderer renderer;
  std::unique_ptr<tGLFractalHDS> landscape;

 private:
  std::vector<THeightData*> held_;
};

struct OriginCase {
  int left, top;  // as the renderer asks
  int x0, y0;     // where the tile is read from
  const char* material;
};

class TileOrigins : public TileServing, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(TileOrigins, CyclicTileIsReadInOnePieceFromItsWrappedOrigin) {
  const OriginCase c = GetParam();
  ASSERT_EQ(renderer.TileSize(), 8);
  ASSERT_TRUE(landscape->Cyclic());
  const THeightData* tile = renderer.RequestTile(c.left, c.top);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->XLeft(), c.left);
  EXPECT_EQ(tile->YTop(), c.top);
  EXPECT_EQ(tile->Size(), 9);
  EXPECT_EQ(tile->DataType(), kSmallInt);
  EXPECT_EQ(tile->DataState, platform::THeightDataState::hdsReady);
  for (int r = 0; r < 9; ++r)
    for (int e = 0; e < 9; ++e)
      ASSERT_EQ(tile->SmallIntRow(r)[e], Marker(c.x0 + e, c.y0 + r)) << "row " << r << " element " << e;
  EXPECT_EQ(tile->MaterialName, c.material);
  EXPECT_EQ(tile->TextureCoordinatesMode, platform::TTexCoordsMode::tcmLocal);
  EXPECT_EQ(tile->TextureCoordinatesScaleS, 2.0f);  // MapSize / (size - 1)
  EXPECT_EQ(tile->TextureCoordinatesScaleT, 2.0f);
  EXPECT_EQ(tile->HeightMin, landscape->MinHeight);
  EXPECT_EQ(tile->HeightMax, landscape->MaxHeight);
}

INSTANTIATE_TEST_SUITE_P(
    MapSize16TileSize8, TileOrigins,
    ::testing::Values(OriginCase{0, 0, 0, 0, "Landscape00"},  //
                      OriginCase{8, 0, 8, 0, "Landscape10"},  // its last column is column 16 = MapSize
                      OriginCase{0, 8, 0, 8, "Landscape01"},  //
                      OriginCase{8, 8, 8, 8, "Landscape11"},  //
                      OriginCase{-8, 16, 8, 0, "Landscape10"},
                      OriginCase{-16, -8, 0, 8, "Landscape01"},
                      OriginCase{40, -32, 8, 0, "Landscape10"},
                      OriginCase{2147483640, INT_MIN, 8, 0, "Landscape10"},
                      OriginCase{-2147483640, 2147483632, 8, 0, "Landscape10"}));

TEST_F(TileServing, OnCyclicHeightsTheLastColumnAndRowRepeatTheFirst) {
  landscape->ResetHeights();
  landscape->ComputeHeights();  // a cyclic fractal: points of index 16 equal those of index 0
  const THeightData& right = FreshTile(8, 0);
  const THeightData& left = FreshTile(-16, 0);
  for (int r = 0; r < 9; ++r) EXPECT_EQ(right.SmallIntRow(r)[8], left.SmallIntRow(r)[0]) << r;
  const THeightData& bottom = FreshTile(0, 8);
  const THeightData& top = FreshTile(0, 16);
  for (int e = 0; e < 9; ++e) EXPECT_EQ(bottom.SmallIntRow(8)[e], top.SmallIntRow(0)[e]) << e;
}

TEST_F(TileServing, WithoutLandCoverEveryTileGetsMaterialNameAndTextureScale) {
  landscape->LandCover = false;
  landscape->MaterialName = "Default";
  landscape->TextureScale = 4;
  for (const auto& [left, top] : {std::pair{0, 0}, std::pair{8, 8}, std::pair{-8, 16}}) {
    const THeightData& tile = FreshTile(left, top);
    EXPECT_EQ(tile.MaterialName, "Default");
    EXPECT_EQ(tile.TextureCoordinatesMode, platform::TTexCoordsMode::tcmLocal);
    EXPECT_EQ(tile.TextureCoordinatesScaleS, 4.0f);
    EXPECT_EQ(tile.TextureCoordinatesScaleT, 4.0f);
  }
}

TEST_F(TileServing, UnalignedTileOrTooSmallMapLeavesCellsBeyondTheMapAtZero) {
  const THeightData& unaligned = FreshTile(12, 12);  // reads columns and rows 12..16 of 0..16
  EXPECT_EQ(unaligned.SmallIntRow(4)[4], Marker(16, 16));
  EXPECT_EQ(unaligned.SmallIntRow(4)[5], 0);
  EXPECT_EQ(unaligned.SmallIntRow(8)[8], 0);
  EXPECT_EQ(unaligned.MaterialName, "Landscape11");

  landscape->SetDepth(2);  // MapSize 4: smaller than the renderer's tile of 8
  ASSERT_EQ(renderer.TileSize(), 8);
  WriteMarkers();
  const THeightData& small = FreshTile(-4, 0);
  EXPECT_EQ(small.SmallIntRow(4)[4], Marker(4, 4));
  EXPECT_EQ(small.SmallIntRow(0)[5], 0);
  EXPECT_EQ(small.MaterialName, "Landscape00");
  EXPECT_EQ(small.TextureCoordinatesScaleS, 0.5f);
}

struct HeightCase {
  float height;
  float expected;  // as the 16-bit cell holds it
};

class TileHeights : public TileServing, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(TileHeights, RoundHalvesToEvenAndSaturateToSixteenBits) {
  const HeightCase c = GetParam();
  landscape->HeightMap[3][5] = c.height;
  EXPECT_EQ(FreshTile(0, 0).SmallIntRow(5)[3], c.expected);
  // A renderer asking for singles receives the same rounded heights.
  const THeightData& singles = FreshTile(0, 0, THeightDataType::hdtSingle);
  EXPECT_EQ(singles.DataType(), THeightDataType::hdtSingle);
  EXPECT_EQ(singles.SingleRow(5)[3], c.expected);
  EXPECT_EQ(singles.SingleRow(5)[4], Marker(4, 5));
}

constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Cases, TileHeights,
                         ::testing::Values(HeightCase{12.5f, 12}, HeightCase{13.5f, 14},
                                           HeightCase{-12.5f, -12}, HeightCase{-13.5f, -14},
                                           HeightCase{2.5f, 2}, HeightCase{-3.5f, -4},
                                           HeightCase{0.49999997f, 0}, HeightCase{32766.5f, 32766},
                                           HeightCase{-32767.5f, -32768}, HeightCase{32767.4f, 32767},
                                           HeightCase{32767.5f, 32767},  // rounds to 32768
                                           HeightCase{40000, 32767}, HeightCase{1e30f, 32767},
                                           HeightCase{kInf, 32767}, HeightCase{-32768.5f, -32768},
                                           HeightCase{-40000, -32768}, HeightCase{-kInf, -32768},
                                           HeightCase{std::numeric_limits<float>::quiet_NaN(), 0}));

TEST_F(TileServing, ByteRequestReceivesTheRoundedHeightsClampedToBytes) {
  landscape->HeightMap[0][0] = 12.5f;
  landscape->HeightMap[1][0] = 300;
  landscape->HeightMap[2][0] = -5;
  const THeightData& tile = FreshTile(0, 0, THeightDataType::hdtByte);
  EXPECT_EQ(tile.DataType(), THeightDataType::hdtByte);
  EXPECT_EQ(tile.ByteRow(0)[0], 12);
  EXPECT_EQ(tile.ByteRow(0)[1], 255);
  EXPECT_EQ(tile.ByteRow(0)[2], 0);
}

TEST_F(TileServing, GenerateLandscapeMarksCachedTilesDirty) {
  const THeightData* before = renderer.RequestTile(8, 8);
  const short markerCell = before->SmallIntRow(1)[1];
  renderer.ReleaseAllTiles();
  landscape->RainErosion = false;
  landscape->LifeErosion = false;
  landscape->Sea = false;
  landscape->LandCover = false;
  landscape->GenerateLandscape();
  const THeightData* after = renderer.RequestTile(8, 8);
  const short expected = static_cast<short>(std::nearbyint(landscape->HeightMap[9][9]));
  EXPECT_EQ(after->SmallIntRow(1)[1], expected);
  EXPECT_NE(after->SmallIntRow(1)[1], markerCell);
}

TEST_F(TileServing, BoundsHandlerFollowsCyclic) {
  // Linking installs the handler whatever Cyclic is; SetCyclic then decides.
  ASSERT_TRUE(landscape->Cyclic());
  EXPECT_TRUE(static_cast<bool>(renderer.OnGetTerrainBounds));
  landscape->SetCyclic(true);
  EXPECT_FALSE(static_cast<bool>(renderer.OnGetTerrainBounds));
  landscape->SetCyclic(false);
  ASSERT_TRUE(static_cast<bool>(renderer.OnGetTerrainBounds));
  float l = -1, t = -1, r = -1, b = -1;
  renderer.OnGetTerrainBounds(l, t, r, b);
  EXPECT_EQ(l, 0.0f);
  EXPECT_EQ(t, 16.0f);
  EXPECT_EQ(r, 16.0f);
  EXPECT_EQ(b, 0.0f);
  // A destroyed landscape leaves no handler behind that would call it.
  landscape.reset();
  EXPECT_FALSE(static_cast<bool>(renderer.OnGetTerrainBounds));
  EXPECT_EQ(renderer.HeightDataSource(), nullptr);
}

TEST_F(TileServing, MaterialsOfADestroyedLandscapeGoInTheNextDeletionPass) {
  for (const char* name : {"Default", "Landscape00", "Landscape10", "Landscape01", "Landscape11"})
    library.AddTextureMaterial(name, {});
  renderer.RequestTile(0, 0);
  renderer.RequestTile(-8, 16);  // Landscape10
  renderer.RequestTile(8, 0);    // Landscape10 again
  EXPECT_EQ(library.DeleteUnusedMaterials(), 3);  // the old "Default" and the tiles not on show
  EXPECT_NE(library.LibMaterialByName("Landscape10"), nullptr);
  EXPECT_NE(library.LibMaterialByName("Landscape00"), nullptr);

  // Freeing the landscape makes the renderer release its tiles and their materials.
  landscape.reset();
  EXPECT_EQ(library.DeleteUnusedMaterials(), 2);
  EXPECT_EQ(library.Count(), 0);
}

TEST(TileServingLink, RendererIsRequired) {
  tGLFractalHDS landscape;
  EXPECT_THROW(landscape.SetTerrainRenderer(nullptr), std::invalid_argument);
}

TEST(TileServingLink, LandCoverTileWithoutRendererFailsAndLeavesNothingCached) {
  tGLFractalHDS landscape;
  EXPECT_THROW(landscape.GetData(0, 0, 9, kSmallInt), std::runtime_error);
  EXPECT_EQ(landscape.CachedTileCount(), 0u);
  landscape.LandCover = false;
  THeightData* tile = landscape.GetData(0, 0, 9, kSmallInt);
  EXPECT_EQ(tile->DataState, platform::THeightDataState::hdsReady);
  landscape.Release(tile);
}

TEST(TileServingLink, DestroyingLandscapeWhoseRendererHasNoLibraryCarriesOn) {
  platform::TGLTerrainRenderer renderer;
  EXPECT_NO_THROW({
    tGLFractalHDS landscape;
    landscape.SetTerrainRenderer(&renderer);
    landscape.SetDepth(4);
    renderer.RequestTile(0, 0);
  });
  EXPECT_EQ(renderer.HeightDataSource(), nullptr);
  EXPECT_TRUE(renderer.TilesInUse().empty());
  EXPECT_NO_THROW({ tGLFractalHDS unlinked; });
}

// Every tile the renderer asks for, at 16 and 32 tiles per side (depths 9 and
// 10), is drawn with the texture that texture creation made for that tile.
class TileTextures : public ::testing::TestWithParam<int> {};

TEST_P(TileTextures, EveryRequestedTileFindsItsOwnTexture) {
  const int mapSize = GetParam();
  platform::TGLMaterialLibrary library;
  platform::TGLTerrainRenderer renderer;
  renderer.MaterialLibrary = &library;
  tGLFractalHDS land;
  land.SetTerrainRenderer(&renderer);
  land.SetMapSize(mapSize);
  land.Name = "Landscape";
  ASSERT_EQ(renderer.TileSize(), 32);
  land.SetLandCoverCallback(
      {[](void*, landscape::tGLBaseRandomHDS*, int, int, double, platform::TVector4f) {
         return platform::TColorVector{0.5f, 0.5f, 0.5f, 1};
       },
       nullptr});
  land.ComputeNormals();
  land.ResetLightMap();
  land.CreateTextures();
  const int n = mapSize / 32;
  ASSERT_EQ(library.Count(), n * n);
  int wrong = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const THeightData* tile = renderer.RequestTile(32 * i, 32 * j);
      ASSERT_NE(tile, nullptr);
      // Texture creation adds the tiles row by row: tile (i, j) is material j * n + i.
      wrong += library.LibMaterialByName(tile->MaterialName) != &library.Material(j * n + i);
    }
  EXPECT_EQ(wrong, 0);
  renderer.ReleaseAllTiles();
}

INSTANTIATE_TEST_SUITE_P(SixteenAndThirtyTwoTilesPerSide, TileTextures, ::testing::Values(512, 1024));

// From eleven tiles a side the indices are kept apart, so no two tiles share a
// name; tile (i, j)'s material has one pixel of red i, green j.
class TwelveTilesPerSide : public TileServing {
 protected:
  TwelveTilesPerSide() {
    landscape->SetMapSize(96);
    renderer.SetTileSize(8);
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 12; ++i) {
        platform::TBitmap24 pixel(1, 1);
        pixel.SetPixel(0, 0, static_cast<platform::TColor24>(i | (j << 8)));
        library.AddTextureMaterial("Landscape" + std::to_string(i) + "_" + std::to_string(j), pixel)
            .Material.Texture.Handle = static_cast<unsigned>(1 + i + 12 * j);
      }
  }
};

TEST_F(TwelveTilesPerSide, TilesAskForTheirOwnNames) {
  EXPECT_EQ(FreshTile(8 * 1, 8 * 11).MaterialName, "Landscape1_11");
  EXPECT_EQ(FreshTile(8 * 11, 8 * 1).MaterialName, "Landscape11_1");
  EXPECT_EQ(FreshTile(8 * 3, 8 * 4).MaterialName, "Landscape3_4");
  EXPECT_EQ(FreshTile(-8, 96 + 8 * 10).MaterialName, "Landscape11_10");
}

TEST_F(TwelveTilesPerSide, DestructionReleasesTheTextureOfEveryTile) {
  landscape.reset();
  // Every tile's material lost its texture; the materials stay.
  EXPECT_EQ(library.Count(), 144);
  EXPECT_EQ(library.LibMaterialByName("Landscape1_11")->Material.Texture.Handle, 0u);
  EXPECT_EQ(library.LibMaterialByName("Landscape11_11")->Material.Texture.Handle, 0u);
  EXPECT_EQ(library.TakeReleasedHandles().size(), 144u);
}

// Names a landscape "Landscape" of 12 tiles per side asks for, or not. The
// release looks names up when there are at most as many names as materials and
// looks at the materials otherwise; both must release the same ones.
TEST(TileTextureRelease, SameMaterialsWhetherNamesOrMaterialsAreScanned) {
  const std::pair<const char*, bool> names[] = {
      {"Landscape0_0", true},     {"Landscape1_11", true},    {"Landscape11_1", true},
      {"Landscape11_11", true},   {"Landscape0_11", true},    {"Landscape00", false},
      {"Landscape111", false},    {"Landscape12_0", false},   {"Landscape0_12", false},
      {"Landscape01_1", false},   {"Landscape1_01", false},   {"Landscape1__1", false},
      {"Landscape1_", false},     {"Landscape_1", false},     {"Landscape", false},
      {"Landscape-1_1", false},   {"Landscape1_1x", false},   {"Other0_0", false},
  };
  for (const bool padded : {false, true}) {
    platform::TGLMaterialLibrary library;
    platform::TGLTerrainRenderer renderer;
    renderer.MaterialLibrary = &library;
    if (padded)
      for (int k = 0; k < 200; ++k) library.AddTextureMaterial("Filler" + std::to_string(k), {});
    for (const auto& [name, released] : names) library.AddTextureMaterial(name, {}).Material.Texture.Handle = 9;
    {
      tGLFractalHDS landscape;
      landscape.SetTerrainRenderer(&renderer);
      landscape.SetMapSize(96);
      renderer.SetTileSize(8);
      landscape.Name = "Landscape";
    }
    for (const auto& [name, released] : names)
      EXPECT_EQ(library.LibMaterialByName(name)->Material.Texture.Handle == 0, released)
          << name << (padded ? " (names scanned)" : " (materials scanned)");
  }
}

}  // namespace
