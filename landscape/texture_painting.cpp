// The painting pass of texture creation.
//
// Each tile goes through three stages: the heights of its texels, their
// land-cover colours, and their lighting and packing into the bitmap. Only the
// middle stage calls the callback, which draws from the shared generator, so
// the colours of a texel depend on the draws of every texel before it.
//
// When the callback says what it draws (tLandCoverDraws), the generator's
// state at the start of each tile is found without calling it: the tile's
// draws are a fixed number per texel, or that number plus those texels for
// which the callback's own test says it draws once more. Then whole tiles,
// each from its own starting state, are painted on both cores; the building
// thread makes every yield. Otherwise the callback runs on the building thread
// in the fixed texel order, and the heights and packing run on a second core,
// the heights one tile ahead and the packing one tile behind.
#include "landscape/texture_painting.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>

#include "landscape/both_cores.h"
#include "landscape/edge_rule.h"
#include "landscape/progress.h"
#include "landscape/random_generator.h"
#include "landscape/river_texels.h"
#include "landscape/texel_colour.h"

namespace landscape {
namespace {

using platform::TBitmap24;

// Yields texture creation makes around each callback: one before, four after.
constexpr int kYieldsPerTexel = 5;

// A texel's global index along one axis, its map position (the quotient by the
// texture scale, a single) split into the cell's two map indices (through the
// edge rule) and the fraction, and its map point.
struct TexelAxis {
  int global = 0;
  int point = 0;
  int near = 0, far = 0;
  float fraction = 0;
};

// Working memory for one tile at a time, one per thread.
struct TileScratch {
  std::vector<float> heights;
  std::vector<TexelAxis> columns;
  std::vector<const TVector4f*> pointColumns;
};

class TexturePainter {
 public:
  TexturePainter(tGLCustomRandomHDS& landscape, int side)
      : l_(landscape), scale_(landscape.TextureScale), side_(side), edge_(landscape.MapSize, landscape.Cyclic()) {
    if (landscape.Rivers && landscape.DrainageArea().Side() == landscape.MapSize + 1) {
      rivers_ = &landscape.DrainageArea();
      const long double points = static_cast<long double>(landscape.MapSize + 1) * (landscape.MapSize + 1);
      riverThreshold_ = landscape.RiverSourceShare * points;
    }
  }

  int Texels() const { return side_ * side_; }

  // InterpolatedHeight of every texel of tile (i, j), row by row.
  void Heights(int i, int j, float* heights, std::vector<TexelAxis>& columns) const {
    columns.resize(static_cast<std::size_t>(side_));
    for (int x = 0; x < side_; ++x) columns[x] = AxisOf(i * side_ + x);
    for (int y = 0; y < side_; ++y) {
      const TexelAxis row = AxisOf(j * side_ + y);
      for (int x = 0; x < side_; ++x) heights[y * side_ + x] = Height(columns[x], row);
    }
  }

  // The land-cover colour of every texel of tile (i, j), in the callback's
  // order, each between its yields.
  void Covers(int i, int j, const float* heights, TColorVector* covers, TileScratch& scratch) {
    ForEachTexel(i, j, heights, scratch, [&](int x, int y, int gx, int gy, double h, const TVector4f& normal) {
      YieldToUserInterface();
      covers[y * side_ + x] = WithRivers(gx, gy, h, l_.LandCoverCallback(&l_, gx, gy, h, normal));
      YieldToUserInterfaceTimes(kYieldsPerTexel - 1);
    });
  }

  // Lights the colours of tile (i, j) and packs them into its bitmap.
  void Pack(int i, int j, const TColorVector* covers, TBitmap24& bitmap) const {
    for (int y = 0; y < side_; ++y) {
      std::uint8_t* pixels = bitmap.ScanLine(y);
      for (int x = 0; x < side_; ++x) Light(i * side_ + x, j * side_ + y, covers[y * side_ + x], pixels + 3 * x);
    }
  }

  // Colours, lights and packs every texel of tile (i, j) in the callback's
  // order; with yielding set, each callback between its yields.
  void Paint(int i, int j, const float* heights, TBitmap24& bitmap, TileScratch& scratch, bool yielding) {
    ForEachTexel(i, j, heights, scratch, [&](int x, int y, int gx, int gy, double h, const TVector4f& normal) {
      if (yielding) YieldToUserInterface();
      const TColorVector cover = WithRivers(gx, gy, h, l_.LandCoverCallback(&l_, gx, gy, h, normal));
      if (yielding) YieldToUserInterfaceTimes(kYieldsPerTexel - 1);
      Light(gx, gy, cover, bitmap.ScanLine(y) + 3 * x);
    });
  }

  // The generator's state after the callback's draws for every texel of tile
  // (i, j), from state at its start, without calling it.
  std::uint32_t StateAfter(int i, int j, const float* heights, TileScratch& scratch, std::uint32_t state) const {
    const tLandCoverDraws& draws = *l_.LandCoverCallback.Draws;
    if (!draws.OneMore) return RandomJump::Steps(static_cast<std::uint64_t>(draws.Always) * Texels()).Apply(state);
    const RandomJump always = RandomJump::Steps(static_cast<std::uint64_t>(draws.Always));
    const RandomJump oneMore = RandomJump::Steps(1);
    ForEachTexel(i, j, heights, scratch, [&](int, int, int, int, double h, const TVector4f& normal) {
      const bool more = draws.OneMore(l_, h, normal, state);
      state = always.Apply(state);
      if (more) state = oneMore.Apply(state);
    });
    return state;
  }

  // All three stages for pixel (x, y) of tile (i, j), one texel after the other.
  void ComputeTexelColor(int i, int j, int x, int y, std::uint8_t* pixel) {
    const int gx = i * side_ + x, gy = j * side_ + y;
    YieldToUserInterface();
    const float h = Height(AxisOf(gx), AxisOf(gy));
    const TColorVector cover = WithRivers(gx, gy, h, l_.LandCoverCallback(&l_, gx, gy, h, l_.NormalMap[gx / scale_][gy / scale_]));
    YieldToUserInterfaceTimes(kYieldsPerTexel - 1);
    Light(gx, gy, cover, pixel);
  }

 private:
  // visit(x, y, gx, gy, height, normal) for every texel of tile (i, j) in the
  // callback's order: pixel rows, then pixel columns.
  template <typename Visit>
  void ForEachTexel(int i, int j, const float* heights, TileScratch& scratch, Visit&& visit) const {
    // The map columns of the tile's texel columns, found once.
    scratch.pointColumns.resize(static_cast<std::size_t>(side_));
    for (int x = 0; x < side_; ++x) scratch.pointColumns[x] = l_.NormalMap[(i * side_ + x) / scale_];
    for (int y = 0; y < side_; ++y) {
      const int gy = j * side_ + y, py = gy / scale_;
      for (int x = 0; x < side_; ++x)
        visit(x, y, i * side_ + x, gy, heights[y * side_ + x], scratch.pointColumns[x][py]);
    }
  }

  TexelAxis AxisOf(int global) const {
    TexelAxis a;
    a.global = global;
    const float position = static_cast<float>(static_cast<long double>(global) / scale_);
    const int whole = static_cast<int>(position);
    a.fraction = position - static_cast<float>(whole);
    a.near = edge_(whole);
    a.far = edge_(whole + 1);
    a.point = global / scale_;
    return a;
  }

  // The land cover with the rivers over it, when they are painted: water on
  // the texels above the sea whose drainage area exceeds the threshold. Reads
  // nothing of the generator, so the land cover's draws stay as they were.
  TColorVector WithRivers(int gx, int gy, double h, const TColorVector& cover) const {
    if (!rivers_ || (l_.Sea && !(h > l_.SeaElevation))) return cover;
    const TexelAxis cx = AxisOf(gx), cy = AxisOf(gy);
    const long double area = TexelArea(*rivers_, cx.near, cx.far, cy.near, cy.far, cx.fraction, cy.fraction);
    return WithRiver(cover, RiverStrength(area, riverThreshold_));
  }

  // The cover lit by the light map and the ambient light, packed into pixel.
  void Light(int gx, int gy, const TColorVector& cover, std::uint8_t* pixel) const {
    PackTexel(LightTexel(cover, l_.LightColor, l_.LightMap[gx][gy], l_.AmbientLight), pixel);
  }

  // InterpolatedHeight with the cell's corners already found.
  float Height(const TexelAxis& cx, const TexelAxis& cy) const {
    const tMapOfSingle& h = l_.HeightMap;
    long double a, b, c, result;
    if (cx.fraction > cy.fraction) {
      a = h[cx.far][cy.near];
      b = h[cx.near][cy.near];
      c = h[cx.far][cy.far];
      result = a + (b - a) * (1.0L - cx.fraction) + (c - a) * cy.fraction;
    } else {
      a = h[cx.near][cy.far];
      b = h[cx.far][cy.far];
      c = h[cx.near][cy.near];
      result = a + (b - a) * cx.fraction + (c - a) * (1.0L - cy.fraction);
    }
    return static_cast<float>(result);
  }

  tGLCustomRandomHDS& l_;
  int scale_;
  int side_;
  EdgeRule edge_;
  const tMapOfCount* rivers_ = nullptr;  // the drainage areas, when rivers are painted
  long double riverThreshold_ = 0;
};

// A count of finished tiles that one thread raises and the other waits on.
class TileCount {
 public:
  void Publish(int count) {
    value_.store(count, std::memory_order_release);
    value_.notify_all();
  }
  // Raises the count by one from either thread; returns the new count.
  int Add() {
    const int count = value_.fetch_add(1, std::memory_order_acq_rel) + 1;
    value_.notify_all();
    return count;
  }
  int Value() const { return value_.load(std::memory_order_acquire); }
  // Waits until the count reaches at least count; false when the pass is
  // stopped instead. A waiting thread that can be stopped holds a WakeOnStop.
  bool WaitFor(int count, const std::stop_token& stop) const {
    for (int spins = 0; spins < 2000; ++spins) {
      if (value_.load(std::memory_order_acquire) >= count) return !stop.stop_requested();
      _mm_pause();
    }
    for (;;) {
      const int seen = value_.load(std::memory_order_acquire);
      if (seen >= count || stop.stop_requested()) return !stop.stop_requested();
      value_.wait(seen, std::memory_order_acquire);
    }
  }
  // Waits until the count differs from seen; false when stopped instead.
  bool WaitPast(int seen, const std::stop_token& stop) const { return WaitFor(seen + 1, stop); }
  // Ends every wait for good.
  void Release() {
    value_.store(1 << 30, std::memory_order_release);
    value_.notify_all();
  }

 private:
  std::atomic<int> value_{0};
};

// Releases the counts a thread waits on once a stop is requested, while it lives.
class WakeOnStop {
 public:
  template <typename... Counts>
  WakeOnStop(const std::stop_token& stop, Counts&... counts)
      : callback_(stop, [&counts...] { (counts.Release(), ...); }) {}

 private:
  std::stop_callback<std::function<void()>> callback_;
};

// The tiles, in painting order k = j * n + i, and their bitmaps.
class TileSet {
 public:
  // fresh: zeroed memory for the pixels, when it has their size.
  TileSet(std::vector<std::unique_ptr<TBitmap24>>& tiles, int n, int side, platform::LargeBlock fresh)
      : tiles_(tiles),
        n_(n),
        side_(side),
        // All tiles' pixels in one block: fewer first touches of fresh memory.
        pixels_(std::make_shared<platform::PixelBlock>(static_cast<std::size_t>(n) * n, side, side, std::move(fresh))) {}

  int Count() const { return n_ * n_; }
  int Column(int k) const { return k % n_; }
  int Row(int k) const { return k / n_; }
  TBitmap24& Bitmap(int k) { return *tiles_[static_cast<std::size_t>(Column(k)) * n_ + Row(k)]; }
  TBitmap24& NewBitmap(int k) {
    tiles_[static_cast<std::size_t>(Column(k)) * n_ + Row(k)] = std::make_unique<TBitmap24>(side_, side_, pixels_);
    return Bitmap(k);
  }

 private:
  std::vector<std::unique_ptr<TBitmap24>>& tiles_;
  int n_, side_;
  std::shared_ptr<platform::PixelBlock> pixels_;
};

// Every texel on the calling thread, in order.
void PaintInOrder(TexturePainter& painter, TileSet& tiles, int side, const std::function<void(int)>& beforeTileRow) {
  for (int k = 0; k < tiles.Count(); ++k) {
    if (tiles.Column(k) == 0) beforeTileRow(tiles.Row(k));
    TBitmap24& bitmap = tiles.NewBitmap(k);
    for (int y = 0; y < side; ++y) {
      std::uint8_t* pixels = bitmap.ScanLine(y);
      for (int x = 0; x < side; ++x) painter.ComputeTexelColor(tiles.Column(k), tiles.Row(k), x, y, pixels + 3 * x);
    }
  }
}

// The callback on the calling thread in texel order; heights and packing on
// the helper.
void PaintAroundTheCallback(TexturePainter& painter, TileSet& tiles, const std::function<void(int)>& beforeTileRow) {
  const int count = tiles.Count();
  std::vector<float> heights[2];
  std::vector<TColorVector> covers[2];
  for (int b = 0; b < 2; ++b) {
    heights[b].resize(static_cast<std::size_t>(painter.Texels()));
    covers[b].resize(static_cast<std::size_t>(painter.Texels()));
  }
  TileCount heightsDone, coversDone, packed;
  ShareWithHelperThread(
      [&](const std::stop_token& stop) {
        WakeOnStop wake(stop, coversDone);
        std::vector<TexelAxis> columns;
        for (int s = 0; s <= count; ++s) {
          if (s < count) {
            // The buffer of tile s held tile s - 2, whose colours are done.
            if (!coversDone.WaitFor(s - 1, stop)) return;
            painter.Heights(tiles.Column(s), tiles.Row(s), heights[s % 2].data(), columns);
            heightsDone.Publish(s + 1);
          }
          if (s >= 1) {
            if (!coversDone.WaitFor(s, stop)) return;
            // Fresh memory is slow to touch the first time: the helper makes
            // the bitmaps, off the path of the land-cover calls.
            painter.Pack(tiles.Column(s - 1), tiles.Row(s - 1), covers[(s - 1) % 2].data(), tiles.NewBitmap(s - 1));
            packed.Publish(s);
          }
        }
      },
      [&](const std::stop_token& stop) {
        WakeOnStop wake(stop, heightsDone, packed);
        TileScratch scratch;
        for (int k = 0; k < count; ++k) {
          if (tiles.Column(k) == 0) beforeTileRow(tiles.Row(k));
          // The colour buffer of tile k held tile k - 2, which must be packed.
          if (!heightsDone.WaitFor(k + 1, stop) || !packed.WaitFor(k - 1, stop)) return;
          painter.Covers(tiles.Column(k), tiles.Row(k), heights[k % 2].data(), covers[k % 2].data(), scratch);
          coversDone.Publish(k + 1);
        }
        packed.WaitFor(count, stop);
      });
}

// Whole tiles on both cores, each taking the next tile as it is free. A tile's
// draws start where the previous tile's end, which each core finds from the
// heights before painting, in tile order; the painting itself then needs
// nothing of the other core. The calling thread reports each tile row once a
// tile of it has started and makes the yields of the helper's texels after its
// own tiles, so the yields add up as in order.
void PaintWithKnownDraws(TexturePainter& painter, TileSet& tiles, const std::function<void(int)>& beforeTileRow) {
  const int count = tiles.Count();
  std::uint32_t& generator = *ActiveRandomState;
  std::vector<std::uint32_t> startOf(static_cast<std::size_t>(count) + 1);
  startOf[0] = generator;
  TileCount statesKnown;  // startOf[k] is known for k <= statesKnown
  TileCount tilesDone;
  std::atomic<int> nextTile{0};
  std::atomic<int> highestRowStarted{-1};
  std::atomic<std::int64_t> owedYields{0};
  auto newScratch = [&] {
    TileScratch scratch;
    scratch.heights.resize(static_cast<std::size_t>(painter.Texels()));
    return scratch;
  };
  // Paints tile k; false when the pass is stopped first.
  auto paint = [&](int k, TileScratch& scratch, bool caller, const std::stop_token& stop) {
    const int i = tiles.Column(k), j = tiles.Row(k);
    painter.Heights(i, j, scratch.heights.data(), scratch.columns);
    if (!statesKnown.WaitFor(k, stop)) return false;
    std::uint32_t state = startOf[k];
    startOf[k + 1] = painter.StateAfter(i, j, scratch.heights.data(), scratch, state);
    statesKnown.Publish(k + 1);
    {
      const DrawFromState draws(state);
      painter.Paint(i, j, scratch.heights.data(), tiles.NewBitmap(k), scratch, caller);
    }
    if (!caller) owedYields.fetch_add(static_cast<std::int64_t>(kYieldsPerTexel) * painter.Texels());
    tilesDone.Add();
    return true;
  };
  int rowsReported = 0;
  // Reports the rows up to upToRow and makes the yields the helper's finished
  // tiles are owed.
  auto report = [&](int upToRow) {
    for (; rowsReported <= upToRow; ++rowsReported) beforeTileRow(rowsReported);
    YieldToUserInterfaceTimes(owedYields.exchange(0));
  };

  ShareWithHelperThread(
      [&](const std::stop_token& stop) {
        WakeOnStop wake(stop, statesKnown);
        TileScratch scratch = newScratch();
        for (int k; (k = nextTile.fetch_add(1, std::memory_order_relaxed)) < count;) {
          highestRowStarted.store(tiles.Row(k), std::memory_order_release);
          if (!paint(k, scratch, false, stop)) return;
        }
      },
      [&](const std::stop_token& stop) {
        WakeOnStop wake(stop, statesKnown, tilesDone);
        TileScratch scratch = newScratch();
        for (int k; (k = nextTile.fetch_add(1, std::memory_order_relaxed)) < count;) {
          report(std::max(tiles.Row(k), highestRowStarted.load(std::memory_order_acquire)));
          if (!paint(k, scratch, true, stop)) return;
        }
        // The helper's last tiles: their rows and yields as they finish.
        for (int done = tilesDone.Value(); done < count; done = tilesDone.Value()) {
          report(highestRowStarted.load(std::memory_order_acquire));
          if (!tilesDone.WaitPast(done, stop)) return;
        }
        report(tiles.Row(count - 1));
      });
  generator = startOf[count];
}

}  // namespace

void PaintTileTextures(tGLCustomRandomHDS& landscape, int n, int side, std::vector<std::unique_ptr<TBitmap24>>& tiles,
                       const std::function<void(int)>& beforeTileRow) {
  TexturePainter painter(landscape, side);
  TileSet set(tiles, n, side,
              landscape.TakeFreshBlock(platform::PixelBlock::BytesFor(static_cast<std::size_t>(n) * n, side, side)));
  if (!SecondCoreAvailable() || static_cast<long long>(set.Count()) * painter.Texels() < 65536) {
    PaintInOrder(painter, set, side, beforeTileRow);
  } else if (landscape.LandCoverCallback.Draws) {
    PaintWithKnownDraws(painter, set, beforeTileRow);
  } else {
    PaintAroundTheCallback(painter, set, beforeTileRow);
  }
}

}  // namespace landscape
