#pragma once
// The base of every height-data source: a cache of tiles keyed by left column,
// top row, size and data type, limited to MaxPoolSize bytes of tile data. Tiles
// are prepared synchronously inside the request (no preparation threads).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/height_data.h"

namespace platform {

class TGLTerrainRenderer;

class THeightDataSource {
 public:
  THeightDataSource();
  virtual ~THeightDataSource();
  THeightDataSource(const THeightDataSource&) = delete;
  THeightDataSource& operator=(const THeightDataSource&) = delete;

  // Byte budget of the tile cache. Only ready tiles that nobody uses are dropped
  // when the cache holds more than this.
  std::int64_t MaxPoolSize = 0;

  // Returns the cached ready tile for (left, top, size, type), or creates one and
  // prepares it through PrepareTile. The caller uses the tile until it passes it
  // to Release. A failure of the preparation propagates; the tile is then not cached.
  THeightData* GetData(int left, int top, int size, THeightDataType type);
  // Ends one use of a tile handed out by GetData.
  void Release(THeightData* tile);
  // Marks every cached tile whose origin lies inside [left, right] x [top, bottom]
  // dirty: its next request prepares it afresh.
  void MarkDirty(int left, int top, int right, int bottom);

  std::size_t CachedTileCount() const;
  std::int64_t PoolBytes() const;

  // Renderers that draw from this source; they are detached when it is destroyed.
  void AttachRenderer(TGLTerrainRenderer* renderer);
  void DetachRenderer(TGLTerrainRenderer* renderer);

 protected:
  // Fills a freshly requested or dirty tile. The default leaves it flat at 0.
  virtual void PrepareTile(THeightData& tile);

 private:
  struct Entry;
  void TrimPool();
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<TGLTerrainRenderer*> renderers_;
};

}  // namespace platform
