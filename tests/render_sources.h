#pragma once
// Height-data sources for the renderer's tests: heights from a formula, every
// request recorded, and a source whose tile preparation fails.
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/height_data.h"
#include "platform/height_data_source.h"

namespace render_test {

struct TileRequest {
  int left, top, size;
  platform::THeightDataType type;
  bool operator==(const TileRequest&) const = default;
};

class FormulaSource : public platform::THeightDataSource {
 public:
  // height(u, v) gives the height of grid point (u, v); material the tile's
  // material name from its origin.
  std::function<int(int u, int v)> height = [](int, int) { return 0; };
  std::function<std::string(int left, int top)> material = [](int, int) { return std::string(); };
  // Texture coordinates of every tile: their mode and scale (s and t alike).
  platform::TTexCoordsMode textureMode = platform::TTexCoordsMode::tcmLocal;
  float textureScale = 1;
  std::vector<TileRequest> prepared;
  bool fail = false;

 protected:
  void PrepareTile(platform::THeightData& tile) override {
    if (fail) throw std::runtime_error("the tile cannot be prepared");
    prepared.push_back({tile.XLeft(), tile.YTop(), tile.Size(), tile.DataType()});
    tile.DataState = platform::THeightDataState::hdsPreparing;
    tile.Allocate(platform::THeightDataType::hdtSmallInt);
    for (int r = 0; r < tile.Size(); ++r)
      for (int c = 0; c < tile.Size(); ++c)
        tile.SmallIntRow(r)[c] = static_cast<std::int16_t>(height(tile.XLeft() + c, tile.YTop() + r));
    tile.MaterialName = material(tile.XLeft(), tile.YTop());
    tile.TextureCoordinatesMode = textureMode;
    tile.TextureCoordinatesScaleS = tile.TextureCoordinatesScaleT = textureScale;
    tile.DataState = platform::THeightDataState::hdsReady;
  }
};

// A rough, deterministic height for grid point (u, v), repeating with period.
inline int RoughHeight(int u, int v, int period) {
  const unsigned x = static_cast<unsigned>(((u % period) + period) % period);
  const unsigned y = static_cast<unsigned>(((v % period) + period) % period);
  unsigned h = x * 73856093u ^ y * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h % 2000u) - 1000 + static_cast<int>(600 * std::sin(x * 0.2) * std::cos(y * 0.15));
}

}  // namespace render_test
