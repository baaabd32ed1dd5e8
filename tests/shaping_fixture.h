#pragma once
// Small hand-made landscapes for the shaping tests: a fractal landscape linked to
// a renderer, sized by depth, whose heights and bounds the test writes itself.
#include <cstdint>
#include <cstring>
#include <vector>

#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/terrain_renderer.h"

namespace shaping_test {

// Bounds of 0 .. 1000 make a relative altitude equal to the height itself.
struct SmallLandscape {
  platform::TGLTerrainRenderer renderer;
  landscape::tGLFractalHDS land;

  SmallLandscape(int depth, bool cyclic, float fill = 0) {
    land.SetTerrainRenderer(&renderer);
    land.SetCyclic(cyclic);
    land.SetDepth(depth);
    land.MinHeight = 0;
    land.MaxHeight = 1000;
    land.HeightRange = 1000;
    land.HeightMap.Fill(fill);
  }

  int Side() const { return land.HeightMap.Side(); }
  std::vector<float> Heights() const {
    const float* cells = land.HeightMap.Data();
    return std::vector<float>(cells, cells + static_cast<std::size_t>(Side()) * Side());
  }
  void SetHeights(const std::vector<float>& heights) {
    std::memcpy(land.HeightMap.Data(), heights.data(), heights.size() * sizeof(float));
  }
};

// Bit pattern of a single, for exact comparisons that also tell -0 from 0 and
// match a not-a-number with itself.
inline std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// True when both maps hold the same bits in every cell.
inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Installs a yield hook for the lifetime of the object and removes it after.
class ScopedYieldHook {
 public:
  explicit ScopedYieldHook(landscape::YieldHook hook) { landscape::SetYieldHook(hook); }
  ~ScopedYieldHook() { landscape::SetYieldHook(nullptr); }
  ScopedYieldHook(const ScopedYieldHook&) = delete;
  ScopedYieldHook& operator=(const ScopedYieldHook&) = delete;
};

}  // namespace shaping_test
