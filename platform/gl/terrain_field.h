#pragma once
// The ground as the renderer's height-data source serves it: every tile of a
// bounded ground, or of one period of an endless one, requested through the
// source's cache (TileSize + 1 points, 16-bit, origins at multiples of
// TileSize), their heights gathered into one grid, each tile's material and
// texture mapping, and the lowest and highest height of every node of the
// level-of-detail quadtree. Free of OpenGL: the drawer uploads what it needs.
//
// An endless ground (the renderer has no OnGetTerrainBounds) repeats with the
// period TileSize x TilesPerTexture grid steps along both axes, which is the
// landscape's MapSize; it is read once and addressed modulo the period, so any
// number of repeats costs what one does. A bounded ground covers the whole
// tiles inside the reported bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terrain_renderer.h"

namespace platform {
class TGLLibMaterial;
}

namespace platform::gl {

// How one tile is drawn.
struct TileLook {
  bool loaded = false;                  // false: its preparation failed; it is not drawn
  TGLLibMaterial* material = nullptr;   // null: the renderer's own material
  bool localTexCoords = true;           // texture coordinates start at the tile's corner
  float texPerStepS = 0, texPerStepT = 0;  // texture coordinate advance per grid step
};

class TerrainField {
 public:
  // Quads per side of the shared node mesh, at most; smaller tiles use their size.
  static constexpr int kMaxNodeGrid = 8;
  // Levels at most, however large the ground.
  static constexpr int kMostLevels = 24;

  // Brings the field up to date with renderer: it is read afresh after the
  // renderer released its tiles (a new source, a detached one) or when its
  // tiling or bounds changed, in which case the old tiles are released first.
  // A tile whose preparation fails is left out (height 0, not drawn) and Error()
  // says why; nothing is thrown. Returns true when the field was read afresh.
  bool Update(TGLTerrainRenderer& renderer);
  // Forgets everything (the tiles stay with the renderer until it releases them).
  void Clear();

  bool Empty() const { return tilesU_ == 0 || tilesV_ == 0; }
  bool Cyclic() const { return cyclic_; }
  int TileSize() const { return tileSize_; }
  int NodeGrid() const { return nodeGrid_; }
  // Level-of-detail levels 0 .. Levels() - 1; level L has a grid step of 2^L and
  // nodes of NodeGrid() x 2^L grid steps. The levels below TileLevels() have a
  // step of at most one tile, so their pieces can be cut at tile borders and
  // drawn with each tile's own look; the coarser ones, up to the first whose
  // node covers the whole ground (on a bounded ground only while the step
  // divides its sides), can only be drawn from the far field.
  int Levels() const { return levels_; }
  int TileLevels() const { return tileLevels_; }
  // Every tile was read (none failed).
  bool AllLoaded() const { return allLoaded_; }
  // Corner of the first tile in grid steps (0, 0 on an endless ground).
  int OriginU() const { return originU_; }
  int OriginV() const { return originV_; }
  int TilesU() const { return tilesU_; }
  int TilesV() const { return tilesV_; }
  // Grid steps covered along each axis (the period on an endless ground).
  int SpanU() const { return tilesU_ * tileSize_; }
  int SpanV() const { return tilesV_ * tileSize_; }

  // The gathered heights, row after row (v), GridWidth() points per row: the
  // period's SpanU x SpanV points on an endless ground, (SpanU + 1) x (SpanV + 1)
  // on a bounded one. Point (u, v) is at index (v - OriginV) x width + (u - OriginU).
  int GridWidth() const { return gridWidth_; }
  int GridHeight() const { return gridHeight_; }
  const std::vector<std::int16_t>& Grid() const { return grid_; }

  // Height of grid point (u, v): wrapped into the period on an endless ground,
  // clamped into the ground on a bounded one. 0 for an empty field.
  int Height(long long u, long long v) const;
  // Height at a real grid position, interpolated over the triangle of its cell
  // as the ground is drawn at full detail (cells split along the diagonal from
  // (iu, iv) to (iu + 1, iv + 1)). 0 for an empty field or a position that is
  // not finite.
  float GroundHeight(double u, double v) const;

  // Tile (i, j), 0 <= i < TilesU(), 0 <= j < TilesV().
  const TileLook& Tile(int i, int j) const { return tiles_[static_cast<std::size_t>(j) * tilesU_ + i]; }
  // Lowest and highest height of the node at level with index (i, j), whose
  // corner is grid point (OriginU + i x NodeGrid x 2^level, OriginV + j x ...).
  // False when it lies wholly outside a bounded ground.
  bool NodeHeights(int level, long long i, long long j, float& lo, float& hi) const;

  float LowestHeight() const { return lowest_; }
  float HighestHeight() const { return highest_; }

  // Changes whenever the field is read afresh.
  unsigned Version() const { return version_; }
  // Why the last reading left tiles out; empty when every tile was read.
  const std::string& Error() const { return error_; }

 private:
  struct Layout {
    const void* source = nullptr;
    int tileSize = 0;
    bool cyclic = false;
    long long i0 = 0, j0 = 0, tilesU = 0, tilesV = 0;  // tile index range
    bool operator==(const Layout&) const = default;
  };
  struct MinMax {
    float lo, hi;
  };
  struct Level {
    long long w = 0, h = 0;
    bool wraps = false;  // endless ground whose period is a whole number of nodes
    std::vector<MinMax> cells;
  };

  static Layout LayoutOf(TGLTerrainRenderer& renderer, std::string& error);
  void Load(TGLTerrainRenderer& renderer, const Layout& layout);
  void CopyTile(const THeightData& tile, int i, int j);
  void BuildNodeHeights();

  Layout layout_;
  unsigned generation_ = 0;
  bool bound_ = false;  // read at least once since the last Clear
  bool cyclic_ = false;
  int tileSize_ = 0, nodeGrid_ = 0, levels_ = 0, tileLevels_ = 0;
  bool allLoaded_ = false;
  int originU_ = 0, originV_ = 0, tilesU_ = 0, tilesV_ = 0;
  int gridWidth_ = 0, gridHeight_ = 0;
  std::vector<std::int16_t> grid_;
  std::vector<TileLook> tiles_;
  std::vector<Level> nodeLevels_;
  float lowest_ = 0, highest_ = 0;
  unsigned version_ = 0;
  std::string error_;
};

}  // namespace platform::gl
