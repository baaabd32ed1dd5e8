#pragma once
// The base of every height-data source: a cache of tiles keyed by left column,
// top row, size and data type, limited to MaxPoolSize bytes of tile data. Tiles
// are prepared synchronously inside the request (no preparation threads).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/height_data.h"

namespace platform {

class TGLTerrainRenderer;

class THeightDataSource {
 public:
  THeightDataSource();
  // Renderers still drawing from the source drop it first, releasing its tiles.
  virtual ~THeightDataSource();
  THeightDataSource(const THeightDataSource&) = delete;
  THeightDataSource& operator=(const THeightDataSource&) = delete;

  // Byte budget of the tile cache. Whenever the cached tiles hold more than this,
  // ready tiles that nobody uses are dropped, least recently released first;
  // tiles in use are never dropped, so the cache may stay above the budget while
  // they are held.
  std::int64_t MaxPoolSize = 0;

  // Returns the cached ready tile for (left, top, size, type) or, when there is
  // none, creates one and prepares it through PrepareTile. Either way the caller
  // holds one use of the tile and must pass it to Release when done; the tile
  // stays valid until then. A failure of the preparation propagates and leaves
  // the cache as it was.
  THeightData* GetData(int left, int top, int size, THeightDataType type);
  // Ends one use of a tile handed out by GetData. Null and tiles this source does
  // not hold (or holds no use of) are ignored.
  void Release(THeightData* tile);
  // Marks dirty every cached tile that covers a point of the rectangle of
  // columns left..right and rows top..bottom (bounds included): its next request
  // prepares a fresh tile. Dirty tiles nobody uses are dropped at once; one still
  // in use stays valid, unchanged, until its holder releases it.
  void MarkDirty(int left, int top, int right, int bottom);

  // Tiles the source holds, in use or not, dirty ones still in use included.
  std::size_t CachedTileCount() const { return tiles_.size(); }
  // Bytes of cell data of those tiles.
  std::int64_t PoolBytes() const { return poolBytes_; }

  // Renderers that draw from this source; they are detached when it is destroyed.
  void AttachRenderer(TGLTerrainRenderer* renderer);
  void DetachRenderer(TGLTerrainRenderer* renderer);

 protected:
  // Fills a freshly requested tile and sets its state to ready. The tile arrives
  // without cells, its DataType the requested type. The default makes it flat
  // at 0. A tile left in another state than ready is handed out once but not
  // kept for later requests.
  virtual void PrepareTile(THeightData& tile);

 private:
  struct TileKey {
    int left, top, size;
    THeightDataType type;
    bool operator==(const TileKey&) const = default;
  };
  struct TileKeyHash {
    std::size_t operator()(const TileKey& k) const;
  };
  struct Entry;

  void Drop(Entry& entry);
  void Forget(Entry& entry);
  void LinkIdle(Entry& entry);
  void UnlinkIdle(Entry& entry);
  void TrimPool();

  // Every tile the source holds, owned here, found by its address.
  std::unordered_map<const THeightData*, std::unique_ptr<Entry>> tiles_;
  // The clean ready tiles that requests may be answered with.
  std::unordered_map<TileKey, Entry*, TileKeyHash> index_;
  // Clean ready tiles nobody uses, least recently released first: the order in
  // which the budget drops them.
  Entry* idleFirst_ = nullptr;
  Entry* idleLast_ = nullptr;
  std::int64_t poolBytes_ = 0;
  std::vector<TGLTerrainRenderer*> renderers_;
};

}  // namespace platform
