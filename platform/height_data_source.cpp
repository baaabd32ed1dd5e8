#include "platform/height_data_source.h"

#include <algorithm>

#include "platform/terrain_renderer.h"

namespace platform {

struct THeightDataSource::Entry {
  std::unique_ptr<THeightData> tile;
  int useCount = 0;
  bool dirty = false;
};

THeightDataSource::THeightDataSource() = default;

THeightDataSource::~THeightDataSource() {
  // Renderers drop a source that is destroyed, releasing its tiles first.
  const auto renderers = renderers_;
  for (TGLTerrainRenderer* r : renderers)
    if (r->HeightDataSource() == this) r->SetHeightDataSource(nullptr);
}

THeightData* THeightDataSource::GetData(int left, int top, int size, THeightDataType type) {
  for (auto& e : entries_) {
    THeightData& t = *e->tile;
    if (t.XLeft() == left && t.YTop() == top && t.Size() == size && !e->dirty &&
        t.DataState == THeightDataState::hdsReady && t.DataType() == type) {
      ++e->useCount;
      return &t;
    }
  }
  auto entry = std::make_unique<Entry>();
  entry->tile = std::make_unique<THeightData>(left, top, size, type);
  PrepareTile(*entry->tile);
  entry->useCount = 1;
  THeightData* result = entry->tile.get();
  entries_.push_back(std::move(entry));
  TrimPool();
  return result;
}

void THeightDataSource::Release(THeightData* tile) {
  for (auto& e : entries_)
    if (e->tile.get() == tile) {
      if (e->useCount > 0) --e->useCount;
      break;
    }
  TrimPool();
}

void THeightDataSource::MarkDirty(int left, int top, int right, int bottom) {
  for (auto& e : entries_) {
    const THeightData& t = *e->tile;
    if (t.XLeft() >= left && t.XLeft() <= right && t.YTop() >= top && t.YTop() <= bottom) e->dirty = true;
  }
  TrimPool();
}

std::size_t THeightDataSource::CachedTileCount() const { return entries_.size(); }

std::int64_t THeightDataSource::PoolBytes() const {
  std::int64_t bytes = 0;
  for (const auto& e : entries_) bytes += static_cast<std::int64_t>(e->tile->DataBytes());
  return bytes;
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

void THeightDataSource::TrimPool() {
  // Dirty tiles nobody uses go first, then the oldest ready unused tiles.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const std::unique_ptr<Entry>& e) { return e->dirty && e->useCount == 0; }),
                 entries_.end());
  std::int64_t bytes = PoolBytes();
  for (auto it = entries_.begin(); bytes > MaxPoolSize && it != entries_.end();) {
    if ((*it)->useCount == 0 && (*it)->tile->DataState == THeightDataState::hdsReady) {
      bytes -= static_cast<std::int64_t>((*it)->tile->DataBytes());
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform
