// The painting pass of texture creation.
//
// Each tile goes through three stages: the heights of its texels, their
// land-cover colours, and their lighting and packing into the bitmap. Only the
// middle stage calls the callback (which draws from the shared generator and
// yields), so it runs on the calling thread in the fixed texel order; the
// other two are plain functions of the maps and run on a second core, the
// heights one tile ahead and the packing one tile behind.
#include "landscape/texture_painting.h"

#include <emmintrin.h>

#include <atomic>
#include <functional>
#include <stop_token>

#include "landscape/both_cores.h"
#include "landscape/edge_rule.h"
#include "landscape/progress.h"
#include "landscape/texel_colour.h"

namespace landscape {
namespace {

using platform::TBitmap24;

// A texel's global index along one axis, its map position (the quotient by the
// texture scale, a single) split into the cell's two map indices (through the
// edge rule) and the fraction, and its map point.
struct TexelAxis {
  int global = 0;
  int point = 0;
  int near = 0, far = 0;
  float fraction = 0;
};

class TexturePainter {
 public:
  TexturePainter(tGLCustomRandomHDS& landscape, int side)
      : l_(landscape), scale_(landscape.TextureScale), side_(side), edge_(landscape.MapSize, landscape.Cyclic()) {}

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

  // The land-cover colour of every texel of tile (i, j), in the callback's order.
  void Covers(int i, int j, const float* heights, TColorVector* covers) {
    // The map columns of the tile's texel columns, found once.
    pointColumns_.resize(static_cast<std::size_t>(side_));
    for (int x = 0; x < side_; ++x) pointColumns_[x] = l_.NormalMap[(i * side_ + x) / scale_];
    for (int y = 0; y < side_; ++y) {
      const int gy = j * side_ + y, py = gy / scale_;
      for (int x = 0; x < side_; ++x)
        covers[y * side_ + x] = Cover(i * side_ + x, gy, heights[y * side_ + x], pointColumns_[x][py]);
    }
  }

  // Lights the colours of tile (i, j) and packs them into its bitmap.
  void Pack(int i, int j, const TColorVector* covers, TBitmap24& bitmap) const {
    for (int y = 0; y < side_; ++y) {
      std::uint8_t* pixels = bitmap.ScanLine(y);
      for (int x = 0; x < side_; ++x) Light(i * side_ + x, j * side_ + y, covers[y * side_ + x], pixels + 3 * x);
    }
  }

  // All three stages for pixel (x, y) of tile (i, j), one texel after the other.
  void ComputeTexelColor(int i, int j, int x, int y, std::uint8_t* pixel) {
    const int gx = i * side_ + x, gy = j * side_ + y;
    Light(gx, gy, Cover(gx, gy, Height(AxisOf(gx), AxisOf(gy)), l_.NormalMap[gx / scale_][gy / scale_]), pixel);
  }

 private:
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

  // The callback's colour for texel (gx, gy) at height h with its point's
  // normal, between the yields that texture creation makes around it. The
  // lighting is local to the texel, so the four yields between its stages can
  // come at once.
  TColorVector Cover(int gx, int gy, double h, const TVector4f& normal) {
    YieldToUserInterface();
    const TColorVector cover = l_.LandCoverCallback(&l_, gx, gy, h, normal);
    YieldToUserInterface();
    YieldToUserInterface();
    YieldToUserInterface();
    YieldToUserInterface();
    return cover;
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
  std::vector<const TVector4f*> pointColumns_;
};

// A count of finished tiles that one thread raises and the other waits on.
class TileCount {
 public:
  void Publish(int count) {
    value_.store(count, std::memory_order_release);
    value_.notify_all();
  }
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

}  // namespace

void PaintTileTextures(tGLCustomRandomHDS& landscape, int n, int side, std::vector<std::unique_ptr<TBitmap24>>& tiles,
                       const std::function<void(int)>& beforeTileRow) {
  TexturePainter painter(landscape, side);
  const int count = n * n;  // tiles, in painting order k = j * n + i
  auto bitmapOf = [&](int k) -> std::unique_ptr<TBitmap24>& {
    return tiles[static_cast<std::size_t>(k % n) * n + k / n];
  };
  auto newBitmap = [&](int k) { bitmapOf(k) = std::make_unique<TBitmap24>(side, side); };

  if (!SecondCoreAvailable() || static_cast<long long>(count) * painter.Texels() < 65536) {
    for (int k = 0; k < count; ++k) {
      if (k % n == 0) beforeTileRow(k / n);
      newBitmap(k);
      TBitmap24& bitmap = *bitmapOf(k);
      for (int y = 0; y < side; ++y) {
        std::uint8_t* pixels = bitmap.ScanLine(y);
        for (int x = 0; x < side; ++x) painter.ComputeTexelColor(k % n, k / n, x, y, pixels + 3 * x);
      }
    }
    return;
  }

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
            painter.Heights(s % n, s / n, heights[s % 2].data(), columns);
            heightsDone.Publish(s + 1);
          }
          if (s >= 1) {
            if (!coversDone.WaitFor(s, stop)) return;
            // Fresh memory is slow to touch the first time: the helper makes
            // the bitmaps, off the path of the land-cover calls.
            newBitmap(s - 1);
            painter.Pack((s - 1) % n, (s - 1) / n, covers[(s - 1) % 2].data(), *bitmapOf(s - 1));
            packed.Publish(s);
          }
        }
      },
      [&](const std::stop_token& stop) {
        WakeOnStop wake(stop, heightsDone, packed);
        for (int k = 0; k < count; ++k) {
          if (k % n == 0) beforeTileRow(k / n);
          // The colour buffer of tile k held tile k - 2, which must be packed.
          if (!heightsDone.WaitFor(k + 1, stop) || !packed.WaitFor(k - 1, stop)) return;
          painter.Covers(k % n, k / n, heights[k % 2].data(), covers[k % 2].data());
          coversDone.Publish(k + 1);
        }
        packed.WaitFor(count, stop);
      });
}

}  // namespace landscape
