#include "platform/height_data_source.h"

#include <algorithm>

#include "platform/terrain_renderer.h"

namespace platform {

// A held tile. A tile is indexed while requests may be answered with it; a dirty
// tile, or one whose preparation did not make it ready, is no longer indexed and
// lives only until its last use ends.
struct THeightDataSource::Entry {
  THeightData tile;
  TileKey key;
  std::int64_t bytes = 0;  // cell bytes counted in the pool for this tile
  int uses = 0;
  bool indexed = false;
  Entry* idlePrev = nullptr;
  Entry* idleNext = nullptr;
  bool idle = false;

  explicit Entry(const TileKey& k) : tile(k.left, k.top, k.size, k.type), key(k) {}
};

std::size_t THeightDataSource::TileKeyHash::operator()(const TileKey& k) const {
  // Tile origins are multiples of the tile size; mix the bits so that they spread.
  std::uint64_t h = static_cast<std::uint32_t>(k.left);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.top);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.size);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.type);
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

THeightDataSource::THeightDataSource() = default;

THeightDataSource::~THeightDataSource() {
  const auto renderers = renderers_;
  for (TGLTerrainRenderer* r : renderers)
    if (r->HeightDataSource() == this) r->SetHeightDataSource(nullptr);
}

THeightData* THeightDataSource::GetData(int left, int top, int size, THeightDataType type) {
  const TileKey key{left, top, std::max(size, 0), type};
  if (auto hit = index_.find(key); hit != index_.end()) {
    Entry& entry = *hit->second;
    if (entry.uses++ == 0) UnlinkIdle(entry);
    return &entry.tile;
  }
  // Prepared before it enters the cache, so a failure leaves no trace.
  auto fresh = std::make_unique<Entry>(key);
  PrepareTile(fresh->tile);
  Entry& entry = *fresh;
  entry.uses = 1;
  entry.bytes = static_cast<std::int64_t>(entry.tile.DataBytes());
  tiles_.emplace(&entry.tile, std::move(fresh));
  poolBytes_ += entry.bytes;
  if (entry.tile.DataState == THeightDataState::hdsReady) {
    // A tile of the same key is only indexed here if the preparation itself
    // requested it; the newer one answers from now on.
    if (auto older = index_.find(key); older != index_.end()) {
      Entry& replaced = *older->second;
      Forget(replaced);
      if (replaced.uses == 0) Drop(replaced);
    }
    try {
      index_.emplace(key, &entry);
    } catch (...) {
      Drop(entry);
      throw;
    }
    entry.indexed = true;
  }
  TrimPool();
  return &entry.tile;
}

void THeightDataSource::Release(THeightData* tile) {
  const auto it = tiles_.find(tile);
  if (it == tiles_.end() || it->second->uses == 0) return;
  Entry& entry = *it->second;
  if (--entry.uses > 0) return;
  if (!entry.indexed) {
    Drop(entry);
    return;
  }
  LinkIdle(entry);
  TrimPool();
}

void THeightDataSource::MarkDirty(int left, int top, int right, int bottom) {
  std::vector<Entry*> dirty;
  for (const auto& [address, entry] : tiles_) {
    if (!entry->indexed) continue;
    // Wide arithmetic: a tile near the end of the integer range covers points beyond it.
    // A tile without cells still stands for its origin.
    const std::int64_t x = entry->key.left, y = entry->key.top, n = std::max(entry->key.size, 1);
    if (x <= right && x + n - 1 >= left && y <= bottom && y + n - 1 >= top) dirty.push_back(entry.get());
  }
  for (Entry* entry : dirty) {
    Forget(*entry);
    if (entry->uses == 0) Drop(*entry);
  }
}

void THeightDataSource::AttachRenderer(TGLTerrainRenderer* renderer) {
  if (std::find(renderers_.begin(), renderers_.end(), renderer) == renderers_.end()) renderers_.push_back(renderer);
}

void THeightDataSource::DetachRenderer(TGLTerrainRenderer* renderer) {
  renderers_.erase(std::remove(renderers_.begin(), renderers_.end(), renderer), renderers_.end());
}

void THeightDataSource::PrepareTile(THeightData& tile) {
  tile.DataState = THeightDataState::hdsPreparing;
  tile.Allocate(tile.DataType());
  tile.DataState = THeightDataState::hdsReady;
}

// Removes a tile from the cache and frees it.
void THeightDataSource::Drop(Entry& entry) {
  Forget(entry);
  poolBytes_ -= entry.bytes;
  tiles_.erase(&entry.tile);
}

// Takes a tile out of the index (and the idle list): no request is answered with it again.
void THeightDataSource::Forget(Entry& entry) {
  if (!entry.indexed) return;
  UnlinkIdle(entry);
  index_.erase(entry.key);
  entry.indexed = false;
}

void THeightDataSource::LinkIdle(Entry& entry) {
  entry.idle = true;
  entry.idlePrev = idleLast_;
  entry.idleNext = nullptr;
  (idleLast_ ? idleLast_->idleNext : idleFirst_) = &entry;
  idleLast_ = &entry;
}

void THeightDataSource::UnlinkIdle(Entry& entry) {
  if (!entry.idle) return;
  (entry.idlePrev ? entry.idlePrev->idleNext : idleFirst_) = entry.idleNext;
  (entry.idleNext ? entry.idleNext->idlePrev : idleLast_) = entry.idlePrev;
  entry.idlePrev = entry.idleNext = nullptr;
  entry.idle = false;
}

void THeightDataSource::TrimPool() {
  while (poolBytes_ > MaxPoolSize && idleFirst_) Drop(*idleFirst_);
}

}  // namespace platform
