#pragma once
// Small hand-made landscapes for the shading tests: a landscape linked to a
// renderer with a material library, sized directly, whose heights, scale and
// light the test writes itself; plus helpers to watch yields and to steer the
// shared generator.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "landscape/progress.h"
#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"
#include "platform/terrain_renderer.h"

namespace shading_test {

struct ShadedLandscape {
  platform::TGLMaterialLibrary library;
  platform::TGLTerrainRenderer renderer;
  landscape::tGLFractalHDS land;

  // A level landscape of mapSize cells per side at height 0, scale (1, 1, 1),
  // renderer tiles of tileSize cells.
  explicit ShadedLandscape(int mapSize, bool cyclic = false, int tileSize = 8) {
    renderer.MaterialLibrary = &library;
    land.SetTerrainRenderer(&renderer);
    land.Name = "Landscape";
    land.SetCyclic(cyclic);
    land.SetMapSize(mapSize);
    renderer.SetTileSize(tileSize);
    land.HeightMap.Fill(0);
  }

  int Points() const { return land.MapSize + 1; }
  void SetHeights(const std::function<float(int i, int j)>& height) {
    for (int i = 0; i < Points(); ++i)
      for (int j = 0; j < Points(); ++j) land.HeightMap[i][j] = height(i, j);
  }
  // ComputeNormals then ComputeLightMap, as the pipeline runs them.
  void Light() {
    land.ComputeNormals();
    land.ComputeLightMap();
  }
  std::vector<float> LightValues() const {
    const int n = land.LightMap.Side();
    return std::vector<float>(land.LightMap.Data(), land.LightMap.Data() + static_cast<std::size_t>(n) * n);
  }
};

// The panel's light direction for sun height p (0 overhead, 1 on the horizon).
inline platform::TVector4f PanelLight(double p) {
  return {static_cast<float>(-p), static_cast<float>(-std::sqrt(1 - p * p)), static_cast<float>(-p), 0};
}

inline std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Records the task and progress at every yield while alive.
class YieldRecorder {
 public:
  explicit YieldRecorder(const landscape::tGLCustomRandomHDS& land) {
    current_ = this;
    land_ = &land;
    landscape::SetYieldHook(&Record);
  }
  ~YieldRecorder() {
    landscape::SetYieldHook(nullptr);
    current_ = nullptr;
  }
  YieldRecorder(const YieldRecorder&) = delete;
  YieldRecorder& operator=(const YieldRecorder&) = delete;

  // Every (task, progress) seen, one entry per yield.
  const std::vector<std::pair<std::string, int>>& Yields() const { return yields_; }
  int Count(const std::string& task) const {
    int n = 0;
    for (const auto& y : yields_) n += y.first == task;
    return n;
  }
  // The progress values seen under task, each change once, in order.
  std::vector<int> ProgressSteps(const std::string& task) const {
    std::vector<int> steps;
    for (const auto& y : yields_)
      if (y.first == task && (steps.empty() || steps.back() != y.second)) steps.push_back(y.second);
    return steps;
  }

 private:
  static void Record() { current_->yields_.emplace_back(current_->land_->TaskName, current_->land_->TaskProgress); }
  static inline YieldRecorder* current_ = nullptr;
  const landscape::tGLCustomRandomHDS* land_ = nullptr;
  std::vector<std::pair<std::string, int>> yields_;
};

// Sets the shared generator so that its next draw returns exactly value, a
// multiple of 2^-32 in [0, 1).
inline void NextDrawReturns(double value) {
  const std::uint32_t target = static_cast<std::uint32_t>(value * 4294967296.0);
  // The multiplier is odd, so it has an inverse modulo 2^32 (Newton's iteration).
  const std::uint32_t a = 134775813u;
  std::uint32_t inverse = a;
  for (int k = 0; k < 5; ++k) inverse *= 2u - a * inverse;
  landscape::RandSeed = (target - 1u) * inverse;
}

// How many draws lie between two generator states (at most limit).
inline int DrawsBetween(std::uint32_t from, std::uint32_t to, int limit = 16) {
  for (int k = 0; k <= limit; ++k) {
    if (from == to) return k;
    from = from * 134775813u + 1u;
  }
  return -1;
}

}  // namespace shading_test
