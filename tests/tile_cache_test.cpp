// The height-data source's tile cache: hits, the byte budget, dirty tiles,
// failing preparations, and the renderer's side of the tile requests.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>

#include "platform/height_data_source.h"
#include "platform/terrain_renderer.h"

namespace {

using platform::THeightData;
using platform::THeightDataState;
using platform::THeightDataType;

constexpr auto kSmallInt = THeightDataType::hdtSmallInt;
// 9 * 9 * 2 = 162 bytes, the pool size that one cached tile adds.
constexpr std::int64_t kTileBytes = 9 * 9 * 2;  // one 9 x 9 tile of 16-bit heights

// A source that counts its preparations and stamps each tile with the number of
// the preparation that made it (in HeightMax).
class CountingSource : public platform::THeightDataSource {
 public:
  // Counts every call, failing ones included, so each preparation gets its own number.
  int preparations = 0;
  bool failNext = false;
  bool leaveUnready = false;

 protected:
  // The counter rises before the failure check, so a thrown preparation still uses up a number;
  // HeightMax is stamped after the base preparation, and leaveUnready reverts the state after it.
  void PrepareTile(THeightData& tile) override {
    ++preparations;
    if (failNext) {
      // Cleared before throwing, so only the next preparation fails.
      failNext = false;
      throw std::runtime_error("cannot prepare");
    }
    THeightDataSource::PrepareTile(tile);
    tile.HeightMax = static_cast<float>(preparations);
    if (leaveUnready) tile.DataState = THeightDataState::hdsPreparing;
  }
};

class TileCache : public ::testing::Test {
 protected:
  // 1 << 20 bytes holds 6472 tiles of 162 bytes, so nothing is dropped unless a test lowers the
  // budget.
  TileCache() { source.MaxPoolSize = 1 << 20; }
  // Requests the 9 x 9 16-bit tile at (left, 0) and ends the use at once.
  void Touch(int left) { source.Release(source.GetData(left, 0, 9, kSmallInt)); }
  // Whether a request for the tile at (left, 0) is answered without preparing.
  bool Cached(int left) {
    const int before = source.preparations;
    Touch(left);
    // An unchanged count means the tile came from the cache; the call still prepares and caches a
    // missing tile, so a second check returns true.
    return source.preparations == before;
  }
  CountingSource source;
};

TEST_F(TileCache, RepeatedRequestIsAnsweredFromTheCache) {
  THeightData* first = source.GetData(-8, 16, 9, kSmallInt);
  THeightData* second = source.GetData(-8, 16, 9, kSmallInt);
  EXPECT_EQ(first, second);
  EXPECT_EQ(source.preparations, 1);
  EXPECT_EQ(first->DataState, THeightDataState::hdsReady);
  source.Release(first);
  source.Release(second);
  EXPECT_EQ(source.GetData(-8, 16, 9, kSmallInt), first);
  EXPECT_EQ(source.preparations, 1);
  EXPECT_EQ(source.CachedTileCount(), 1u);
  EXPECT_EQ(source.PoolBytes(), kTileBytes);
}

TEST_F(TileCache, KeyIsLeftTopSizeAndType) {
  struct Request {
    int left, top, size;
    THeightDataType type;
  };
  // Each request differs from the first in one key part only, so all six are separate entries.
  const Request requests[] = {{0, 0, 9, kSmallInt},
                              {8, 0, 9, kSmallInt},
                              {0, 8, 9, kSmallInt},
                              {0, 0, 17, kSmallInt},
                              {0, 0, 9, THeightDataType::hdtSingle},
                              {0, 0, 9, THeightDataType::hdtByte}};
  for (const Request& r : requests) source.Release(source.GetData(r.left, r.top, r.size, r.type));
  EXPECT_EQ(source.preparations, 6);
  for (const Request& r : requests) source.Release(source.GetData(r.left, r.top, r.size, r.type));
  EXPECT_EQ(source.preparations, 6);
  EXPECT_EQ(source.CachedTileCount(), 6u);
}

TEST_F(TileCache, TileInUseIsNeverDropped) {
  source.MaxPoolSize = 2 * kTileBytes;
  THeightData* held = source.GetData(0, 0, 9, kSmallInt);
  // Left runs 8, 16, ..., 80: ten released tiles, of which a budget of two tiles leaves room for
  // one beside the held tile.
  for (int left = 8; left <= 80; left += 8) Touch(left);
  EXPECT_EQ(source.CachedTileCount(), 2u);
  EXPECT_LE(source.PoolBytes(), source.MaxPoolSize);
  EXPECT_EQ(source.GetData(0, 0, 9, kSmallInt), held);
  EXPECT_EQ(held->HeightMax, 1.0f);  // never prepared again

  // Even with no budget at all, held tiles stay.
  source.MaxPoolSize = 0;
  // With a zero budget, every released tile goes at once and only the held one survives.
  Touch(8);
  EXPECT_EQ(source.CachedTileCount(), 1u);
  // held came from two GetData calls, so it takes two releases before it can be dropped.
  source.Release(held);
  EXPECT_EQ(source.CachedTileCount(), 1u);  // still held once
  source.Release(held);
  EXPECT_EQ(source.CachedTileCount(), 0u);
}

TEST_F(TileCache, OverBudgetDropsLeastRecentlyReleasedFirst) {
  source.MaxPoolSize = 2 * kTileBytes;
  THeightData* tiles[4];
  for (int k = 0; k < 4; ++k) tiles[k] = source.GetData(8 * k, 0, 9, kSmallInt);
  EXPECT_EQ(source.CachedTileCount(), 4u);  // all in use: over budget, nothing dropped
  EXPECT_EQ(source.PoolBytes(), 4 * kTileBytes);
  // Released in the order 0, 8, 16, 24; trimming 648 bytes down to 324 drops the two released
  // first, the tiles at 0 and 8.
  for (int k = 0; k < 4; ++k) source.Release(tiles[k]);
  EXPECT_EQ(source.PoolBytes(), 2 * kTileBytes);
  // Order matters: each Cached call makes its tile the most recently released, so preparing 0 last
  // drops 24 only after 24 and 16 have been checked.
  EXPECT_TRUE(Cached(24));
  EXPECT_TRUE(Cached(16));
  EXPECT_FALSE(Cached(0));
}

TEST_F(TileCache, DirtyTileIsPreparedAfresh) {
  Touch(0);
  Touch(8);
  source.MarkDirty(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(source.CachedTileCount(), 0u);  // dirty and unused: gone at once
  EXPECT_EQ(source.PoolBytes(), 0);
  EXPECT_FALSE(Cached(0));
  EXPECT_TRUE(Cached(0));
}

TEST_F(TileCache, DirtyTileInUseStaysValidUntilReleased) {
  THeightData* old = source.GetData(0, 0, 9, kSmallInt);
  source.MarkDirty(0, 0, 0, 0);
  THeightData* fresh = source.GetData(0, 0, 9, kSmallInt);
  // A dirty held tile is not reused: the request makes preparation 2 while the holder keeps number
  // 1.
  EXPECT_NE(fresh, old);
  EXPECT_EQ(old->HeightMax, 1.0f);  // untouched under its holder
  EXPECT_EQ(fresh->HeightMax, 2.0f);
  EXPECT_EQ(source.CachedTileCount(), 2u);
  source.Release(old);
  EXPECT_EQ(source.CachedTileCount(), 1u);
  source.Release(fresh);
  EXPECT_TRUE(Cached(0));
}

TEST_F(TileCache, MarkDirtyTakesTilesThatOverlapTheRectangle) {
  // Tiles of 9 points at left 0, 8 and 16 (top 0) cover columns 0..8, 8..16, 16..24.
  struct Case {
    int left, top, right, bottom;
    bool dirty0, dirty8, dirty16;
  };
  // Bounds are inclusive: {16,0,16,0} hits column 16, shared by the tiles at 8 and 16, and
  // {8,8,8,8} lies on row 8, the last row of each tile, and on column 8, shared by the tiles at 0
  // and 8.
  const Case cases[] = {
      {9, 0, 15, 0, false, true, false},   {16, 0, 16, 0, false, true, true},
      {8, 8, 8, 8, true, true, false},     {0, 9, 100, 100, false, false, false},
      {-100, -100, -1, -1, false, false, false}, {25, 0, INT_MAX, INT_MAX, false, false, false},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, true, true, true},
  };
  // Each round starts with all three tiles cached and clean, because the Cached checks of the
  // round before re-prepared any dirty ones.
  for (const Case& c : cases) {
    Touch(0);
    Touch(8);
    Touch(16);
    source.MarkDirty(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(!Cached(0), c.dirty0) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(!Cached(8), c.dirty8) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(!Cached(16), c.dirty16) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
  }
}

TEST_F(TileCache, FailingPreparationLeavesTheCacheAsItWas) {
  Touch(0);
  THeightData* held = source.GetData(8, 0, 9, kSmallInt);
  // So far preparation 1 made the tile at 0 and preparation 2 the held tile at 8; the failing call
  // uses number 3.
  source.MarkDirty(12, 0, 12, 0);  // inside the tile at 8 only
  source.failNext = true;
  EXPECT_THROW(source.GetData(8, 0, 9, kSmallInt), std::runtime_error);
  EXPECT_EQ(source.CachedTileCount(), 2u);
  EXPECT_EQ(source.PoolBytes(), 2 * kTileBytes);
  EXPECT_EQ(held->HeightMax, 2.0f);  // the dirty tile is still whole for its holder
  EXPECT_TRUE(Cached(0));

  THeightData* retried = source.GetData(8, 0, 9, kSmallInt);
  // The retry is preparation 4, and because the held tile is dirty, it is a separate tile.
  EXPECT_NE(retried, held);
  EXPECT_EQ(retried->DataState, THeightDataState::hdsReady);
  source.Release(held);
  source.Release(retried);
  EXPECT_TRUE(Cached(8));
  EXPECT_EQ(source.CachedTileCount(), 2u);
}

TEST_F(TileCache, TileLeftUnreadyIsNotKept) {
  // A tile left in hdsPreparing is never reused, so both requests prepare and neither outlives its
  // release.
  source.leaveUnready = true;
  THeightData* a = source.GetData(0, 0, 9, kSmallInt);
  THeightData* b = source.GetData(0, 0, 9, kSmallInt);
  EXPECT_NE(a, b);
  EXPECT_EQ(source.preparations, 2);
  source.Release(a);
  source.Release(b);
  EXPECT_EQ(source.CachedTileCount(), 0u);
  EXPECT_EQ(source.PoolBytes(), 0);
}

TEST_F(TileCache, ReleasesOfUnknownTilesAreIgnored) {
  source.MaxPoolSize = 0;
  THeightData* held = source.GetData(0, 0, 9, kSmallInt);
  THeightData stranger(0, 0, 9, kSmallInt);
  // Null and a tile the source never made are ignored; the extra release of held, already dropped
  // under the zero budget, changes nothing.
  source.Release(nullptr);
  source.Release(&stranger);
  EXPECT_EQ(source.CachedTileCount(), 1u);
  source.Release(held);
  source.Release(held);  // one release too many
  EXPECT_EQ(source.CachedTileCount(), 0u);
}

TEST(TerrainRendererTiles, RequestsTileSizePlusOneSixteenBitTilesAndReleasesThemOnSourceChange) {
  CountingSource source;
  // A zero budget makes CachedTileCount fall to 0 as soon as the renderer releases its tile.
  source.MaxPoolSize = 0;
  platform::TGLTerrainRenderer renderer;
  renderer.SetTileSize(8);
  renderer.SetHeightDataSource(&source);
  // A tile size of 8 yields 9-point tiles, so neighbouring tiles share their edge column and row.
  const THeightData* tile = renderer.RequestTile(-8, 16);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->Size(), 9);
  EXPECT_EQ(tile->DataType(), kSmallInt);
  EXPECT_EQ(source.CachedTileCount(), 1u);
  renderer.SetHeightDataSource(nullptr);
  EXPECT_TRUE(renderer.TilesInUse().empty());
  EXPECT_EQ(source.CachedTileCount(), 0u);
  EXPECT_EQ(renderer.RequestTile(0, 0), nullptr);
}

TEST(TerrainRendererTiles, DestroyedSourceIsDropped) {
  auto source = std::make_unique<CountingSource>();
  platform::TGLTerrainRenderer renderer;
  renderer.SetHeightDataSource(source.get());
  renderer.RequestTile(0, 0);
  source.reset();
  EXPECT_EQ(renderer.HeightDataSource(), nullptr);
  EXPECT_TRUE(renderer.TilesInUse().empty());
}

TEST(TerrainRendererTiles, TileSizeIsAPowerOfTwoOfAtLeastEight) {
  // Sizes under 8 become 8, and others round up to the next power of two, so 9 gives 16 and 33
  // gives 64.
  const int cases[][2] = {{-5, 8}, {0, 8}, {4, 8}, {8, 8}, {9, 16}, {32, 32}, {33, 64}};
  platform::TGLTerrainRenderer renderer;
  for (const auto& c : cases) {
    renderer.SetTileSize(c[0]);
    EXPECT_EQ(renderer.TileSize(), c[1]) << c[0];
  }
}

}  // namespace
