/*
 * Gathers the ground from the renderer's height-data source into one 16-bit grid with a min/max
 * pyramid over it. LayoutOf decides which tiles to cover. Update compares that layout and the
 * renderer's tile generation with the last reading, and calls Load only when either has changed.
 * Load clears the field, checks the size limits, copies each requested tile through CopyTile,
 * records its look, and then has BuildNodeHeights fill the pyramid. Height, GroundHeight and
 * NodeHeights answer from the stored grid, wrapping on an endless ground and clamping or refusing
 * on a bounded one.
 */
#include "platform/gl/terrain_field.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

#include "platform/gl/int_math.h"
#include "platform/height_data.h"
#include "platform/material_library.h"

namespace platform::gl {
namespace {

// The most grid points the field gathers (512 MiB of heights); larger grounds
// are refused with a message instead of exhausting memory.
constexpr long long kMostGridPoints = 1LL << 28;
// The most tiles along one axis of a bounded ground or a period.
constexpr long long kMostTilesPerSide = 1LL << 16;

}  // namespace

TerrainField::Layout TerrainField::LayoutOf(TGLTerrainRenderer& renderer, std::string& error) {
  Layout l;
  l.source = renderer.HeightDataSource();
  // Without a source the layout stays empty, so Load binds an empty field with no error.
  if (!l.source) return l;
  l.tileSize = renderer.TileSize();
  const double t = l.tileSize;
  if (!renderer.OnGetTerrainBounds) {
    l.cyclic = true;
    const double perTexture = renderer.TilesPerTexture;
    // A count below 1, or one that is not a number, gives one tile, and a fractional count is cut
    // down: 3.7 gives 3 tiles per side.
    long long k = perTexture >= 1 ? static_cast<long long>(std::min<double>(perTexture, kMostTilesPerSide)) : 1;
    l.tilesU = l.tilesV = k;
    return l;
  }
  float left = 0, top = 0, right = 0, bottom = 0;
  try {
    renderer.OnGetTerrainBounds(left, top, right, bottom);
  } catch (const std::exception& e) {
    error = std::string("The ground's bounds could not be read: ") + e.what();
    return l;
  }
  // Whole tiles inside the bounds: u from left to right, v from bottom to top.
  const double u0 = std::min(left, right), u1 = std::max(left, right);
  const double v0 = std::min(top, bottom), v1 = std::max(top, bottom);
  if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) {
    error = "The ground's bounds are not finite";
    return l;
  }
  // Rounding the low edge up and the high edge down keeps only whole tiles: with TileSize 64 and u
  // from -100 to 300, i0 = -1 and i1 = 4, giving five tiles. Bounds narrower than a tile give a
  // negative count, which is stored as 0.
  const double i0 = std::ceil(u0 / t), i1 = std::floor(u1 / t);
  const double j0 = std::ceil(v0 / t), j1 = std::floor(v1 / t);
  if (i1 - i0 > kMostTilesPerSide || j1 - j0 > kMostTilesPerSide || std::abs(i0) > 1e12 || std::abs(j0) > 1e12) {
    error = "The ground's bounds are too large to draw";
    return l;
  }
  l.i0 = static_cast<long long>(i0);
  l.j0 = static_cast<long long>(j0);
  l.tilesU = std::max(0LL, static_cast<long long>(i1 - i0));
  l.tilesV = std::max(0LL, static_cast<long long>(j1 - j0));
  return l;
}

bool TerrainField::Update(TGLTerrainRenderer& renderer) {
  std::string layoutError;
  const Layout layout = LayoutOf(renderer, layoutError);
  // The generation tells whether the renderer still holds the tiles this field read; only then
  // must a changed layout give them back here.
  const bool sameTiles = bound_ && generation_ == renderer.TilesGeneration();
  if (sameTiles && layout == layout_) return false;
  // The tiling or the bounds changed under the same tiles: give those back first.
  if (sameTiles && !tiles_.empty()) renderer.ReleaseAllTiles();
  Load(renderer, layout);
  // Set after Load because Load's Clear wipes error_.
  if (!layoutError.empty()) error_ = layoutError;
  return true;
}

void TerrainField::Clear() {
  layout_ = {};
  bound_ = false;
  cyclic_ = false;
  tileSize_ = nodeGrid_ = levels_ = tileLevels_ = 0;
  allLoaded_ = false;
  originU_ = originV_ = tilesU_ = tilesV_ = 0;
  gridWidth_ = gridHeight_ = 0;
  // Swapping with an empty vector gives the memory back, which clear would keep.
  std::vector<std::int16_t>().swap(grid_);
  std::vector<TileLook>().swap(tiles_);
  nodeLevels_.clear();
  lowest_ = highest_ = 0;
  error_.clear();
  ++version_;
}

void TerrainField::Load(TGLTerrainRenderer& renderer, const Layout& layout) {
  Clear();
  layout_ = layout;
  bound_ = true;
  const long long t = layout.tileSize;
  const long long spanU = layout.tilesU * t, spanV = layout.tilesV * t;
  // The endless grid stores only the period, because its last row and column wrap onto the first:
  // four tiles of 64 give 256 points across, against 257 when bounded.
  const long long width = layout.cyclic ? spanU : spanU + 1;
  const long long height = layout.cyclic ? spanV : spanV + 1;
  const bool fits = layout.tilesU > 0 && layout.tilesV > 0 && width * height <= kMostGridPoints &&
                    std::abs(layout.i0 * t) < (1LL << 30) && std::abs(layout.j0 * t) < (1LL << 30) &&
                    std::abs((layout.i0 + layout.tilesU) * t) < (1LL << 30) &&
                    std::abs((layout.j0 + layout.tilesV) * t) < (1LL << 30);
  if (!fits) {
    if (layout.tilesU > 0 && layout.tilesV > 0) error_ = "The ground is too large to draw";
    // Recording the generation even on refusal makes Update skip this layout on later frames
    // instead of retrying the load.
    generation_ = renderer.TilesGeneration();
    return;
  }
  try {
    grid_.assign(static_cast<std::size_t>(width * height), 0);
    tiles_.assign(static_cast<std::size_t>(layout.tilesU * layout.tilesV), TileLook{});
  } catch (const std::bad_alloc&) {
    // Clear frees whichever vector was allocated; layout, bound and generation are restored so the
    // failed layout is not retried every frame.
    Clear();
    layout_ = layout;
    bound_ = true;
    error_ = "Not enough memory to draw the ground";
    generation_ = renderer.TilesGeneration();
    return;
  }
  cyclic_ = layout.cyclic;
  tileSize_ = layout.tileSize;
  nodeGrid_ = std::min(kMaxNodeGrid, tileSize_);
  originU_ = static_cast<int>(layout.i0 * t);
  originV_ = static_cast<int>(layout.j0 * t);
  tilesU_ = static_cast<int>(layout.tilesU);
  tilesV_ = static_cast<int>(layout.tilesV);
  gridWidth_ = static_cast<int>(width);
  gridHeight_ = static_cast<int>(height);
  tileLevels_ = std::min(Log2(tileSize_) + 1, kMostLevels);
  levels_ = tileLevels_;
  const long long widest = std::max(SpanU(), SpanV());
  // On a bounded ground no quad of a coarser level may reach past its edge.
  auto stepFits = [this](int level) {
    return cyclic_ || (SpanU() % (1LL << level) == 0 && SpanV() % (1LL << level) == 0);
  };
  // Coarser levels are added while the last node is narrower than the ground and, on a bounded
  // ground, the next step divides both spans. A bounded span of 192 stops before a step of 128.
  while (levels_ < kMostLevels && (static_cast<long long>(nodeGrid_) << (levels_ - 1)) < widest && stepFits(levels_))
    ++levels_;

  // A tile's texture scale is spread over TilesPerTexture tiles of TileSize steps each; a zero
  // divisor gives no advance.
  const double texDivisor = static_cast<double>(tileSize_) * renderer.TilesPerTexture;
  allLoaded_ = true;
  for (int j = 0; j < tilesV_; ++j) {
    for (int i = 0; i < tilesU_; ++i) {
      THeightData* tile = nullptr;
      try {
        // A failing or missing tile is skipped: its heights stay 0, its look stays not loaded, and
        // only the first message is kept.
        tile = renderer.RequestTile(originU_ + i * tileSize_, originV_ + j * tileSize_);
      } catch (const std::exception& e) {
        if (error_.empty()) error_ = std::string("A ground tile could not be prepared: ") + e.what();
        allLoaded_ = false;
        continue;
      } catch (...) {
        if (error_.empty()) error_ = "A ground tile could not be prepared";
        allLoaded_ = false;
        continue;
      }
      if (!tile) {
        allLoaded_ = false;
        continue;
      }
      CopyTile(*tile, i, j);
      TileLook& look = tiles_[static_cast<std::size_t>(j) * tilesU_ + i];
      look.loaded = true;
      if (renderer.MaterialLibrary && !tile->MaterialName.empty())
        look.material = renderer.MaterialLibrary->LibMaterialByName(tile->MaterialName);
      look.localTexCoords = tile->TextureCoordinatesMode == TTexCoordsMode::tcmLocal;
      look.texPerStepS = texDivisor != 0 ? static_cast<float>(tile->TextureCoordinatesScaleS / texDivisor) : 0.0f;
      look.texPerStepT = texDivisor != 0 ? static_cast<float>(tile->TextureCoordinatesScaleT / texDivisor) : 0.0f;
    }
  }
  // Node heights read the finished grid, so they are built after every tile has been copied.
  BuildNodeHeights();
  generation_ = renderer.TilesGeneration();
}

void TerrainField::CopyTile(const THeightData& tile, int i, int j) {
  // On an endless ground a tile's last row and column belong to the next tile
  // of the period; on a bounded ground neighbours write equal shared points.
  const int points = std::min(tile.Size(), cyclic_ ? tileSize_ : tileSize_ + 1);
  const bool smallInts = tile.DataType() == THeightDataType::hdtSmallInt && tile.DataBytes() > 0;
  for (int r = 0; r < points; ++r) {
    // Tile (i, j) starts at grid row j x TileSize and column i x TileSize, counted from the
    // origin.
    std::int16_t* out = grid_.data() + static_cast<std::size_t>(j * tileSize_ + r) * gridWidth_ + i * tileSize_;
    if (smallInts) {
      std::copy_n(tile.SmallIntRow(r), points, out);
    } else {
      for (int c = 0; c < points; ++c) out[c] = SmallIntHeight(tile.Height(c, r));
    }
  }
}

// Each base node reads NodeGrid + 1 points per side, so its range includes the edge points it
// shares with its neighbours; on an endless ground, Height wraps the far edge onto the period's
// start.
void TerrainField::BuildNodeHeights() {
  const int n = nodeGrid_;
  Level base;
  base.w = SpanU() / n;
  base.h = SpanV() / n;
  base.wraps = cyclic_;
  base.cells.resize(static_cast<std::size_t>(base.w * base.h));
  lowest_ = std::numeric_limits<float>::max();
  highest_ = std::numeric_limits<float>::lowest();
  for (long long cj = 0; cj < base.h; ++cj)
    for (long long ci = 0; ci < base.w; ++ci) {
      MinMax m{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
      for (long long y = 0; y <= n; ++y)
        for (long long x = 0; x <= n; ++x) {
          const float h = static_cast<float>(Height(originU_ + ci * n + x, originV_ + cj * n + y));
          m.lo = std::min(m.lo, h);
          m.hi = std::max(m.hi, h);
        }
      base.cells[static_cast<std::size_t>(cj * base.w + ci)] = m;
      lowest_ = std::min(lowest_, m.lo);
      highest_ = std::max(highest_, m.hi);
    }
  nodeLevels_.clear();
  nodeLevels_.push_back(std::move(base));
  for (int level = 1; level < levels_; ++level) {
    const Level& finer = nodeLevels_.back();
    Level next;
    // Each coarser level halves the node count, rounding up: five finer nodes give three, and the
    // last of them covers only the fifth.
    next.w = (finer.w + 1) / 2;
    next.h = (finer.h + 1) / 2;
    // Once a level's count is odd, wrapping stays off for every coarser level, and NodeHeights
    // answers with the whole ground's range.
    next.wraps = finer.wraps && finer.w % 2 == 0 && finer.h % 2 == 0;
    next.cells.resize(static_cast<std::size_t>(next.w * next.h));
    for (long long j = 0; j < next.h; ++j)
      for (long long i = 0; i < next.w; ++i) {
        MinMax m{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
        for (int dj = 0; dj < 2; ++dj)
          for (int di = 0; di < 2; ++di) {
            const long long fi = 2 * i + di, fj = 2 * j + dj;
            if (fi >= finer.w || fj >= finer.h) continue;
            const MinMax& c = finer.cells[static_cast<std::size_t>(fj * finer.w + fi)];
            m.lo = std::min(m.lo, c.lo);
            m.hi = std::max(m.hi, c.hi);
          }
        next.cells[static_cast<std::size_t>(j * next.w + i)] = m;
      }
    nodeLevels_.push_back(std::move(next));
  }
}

int TerrainField::Height(long long u, long long v) const {
  if (grid_.empty()) return 0;
  // On a period of 256, u one step before the origin reads column 255. A bounded grid has Span + 1
  // points, so clamping to Span stays inside.
  long long x = u - originU_, y = v - originV_;
  if (cyclic_) {
    x = FloorMod(x, SpanU());
    y = FloorMod(y, SpanV());
  } else {
    x = std::clamp<long long>(x, 0, SpanU());
    y = std::clamp<long long>(y, 0, SpanV());
  }
  return grid_[static_cast<std::size_t>(y * gridWidth_ + x)];
}

float TerrainField::GroundHeight(double u, double v) const {
  if (grid_.empty() || !std::isfinite(u) || !std::isfinite(v)) return 0.0f;
  // Far outside the ground the height of its nearest point (or the period's) is
  // as good as any; keep the integer arithmetic in range.
  constexpr double kFar = 1e15;
  // Clamping to 1e15 keeps the floored value castable to long long.
  u = std::clamp(u, -kFar, kFar);
  v = std::clamp(v, -kFar, kFar);
  const double fu = std::floor(u), fv = std::floor(v);
  const long long iu = static_cast<long long>(fu), iv = static_cast<long long>(fv);
  const double x = u - fu, y = v - fv;
  double a, b, c, r;
  // x > y picks the triangle with corners (iu, iv), (iu + 1, iv) and (iu + 1, iv + 1); each
  // formula gives a corner's exact height at that corner. At x = 0.75, y = 0.25 the result is a +
  // 0.25(b - a) + 0.25(c - a).
  if (x > y) {
    a = Height(iu + 1, iv), b = Height(iu, iv), c = Height(iu + 1, iv + 1);
    r = a + (b - a) * (1 - x) + (c - a) * y;
  } else {
    a = Height(iu, iv + 1), b = Height(iu + 1, iv + 1), c = Height(iu, iv);
    r = a + (b - a) * x + (c - a) * (1 - y);
  }
  return static_cast<float>(r);
}

bool TerrainField::NodeHeights(int level, long long i, long long j, float& lo, float& hi) const {
  if (level < 0 || level >= static_cast<int>(nodeLevels_.size())) return false;
  const Level& l = nodeLevels_[static_cast<std::size_t>(level)];
  if (cyclic_) {
    if (!l.wraps) {
      // Nodes that do not tile the period evenly: the whole ground's heights.
      lo = lowest_;
      hi = highest_;
      return true;
    }
    // Endless indices wrap into the level's node count, so node -1 reads the last node of the
    // period.
    i = FloorMod(i, l.w);
    j = FloorMod(j, l.h);
  } else if (i < 0 || j < 0 || i >= l.w || j >= l.h) {
    return false;
  }
  const MinMax& m = l.cells[static_cast<std::size_t>(j * l.w + i)];
  lo = m.lo;
  hi = m.hi;
  return true;
}

}  // namespace platform::gl
