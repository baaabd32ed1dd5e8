// The light map: every texel's direct-light factor, the points whose view of
// the light is blocked set to 0, then the map smoothed.
//
// Every value is the one that computing point by point (and texel by texel),
// at the precisions the landscape uses, gives. The code below gets the same
// bits faster: a shadow march that stops once its ray has risen above the
// highest point of the map, and independent points shared between the two
// cores a band of rows at a time (the band's yields made after it). Yields are
// made in the same number and order and with the same task and progress as
// computing point by point makes them.
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/edge_rule.h"
#include "landscape/light_map_smoothing.h"
#include "landscape/progress.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {
namespace {

// Texels per side of the light map; refuses a texture scale below 1.
int LightMapSide(int mapSize, int textureScale) {
  if (textureScale < 1) throw std::invalid_argument("TextureScale must be at least 1");
  const std::int64_t side = (static_cast<std::int64_t>(mapSize) + 1) * textureScale;
  if (side > 0x7FFFFFFF) throw std::bad_alloc();
  return static_cast<int>(side);
}

// The nearest whole number, halves to even (the processor's rounding mode);
// values beyond the 32-bit range give INT_MIN, which the edge rule then handles.
inline int RoundToInt(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

// The highest height of the map, not-a-number ignored.
float HighestHeight(const tMapOfSingle& map) {
  const std::size_t cells = static_cast<std::size_t>(map.Side()) * map.Side();
  float highest = -std::numeric_limits<float>::infinity();
  for (std::size_t k = 0; k < cells; ++k) highest = std::max(highest, map.Data()[k]);
  return highest;
}

// The light map as the step builds it: each map point (i, j) owns a block of
// scale x scale texels.
class PointBlocks {
 public:
  PointBlocks(tMapOfSingle& map, int scale) : map_(map), scale_(scale) {}

  void Fill(int i, int j, float value) const {
    for (int r = i * scale_; r < (i + 1) * scale_; ++r) std::fill_n(map_[r] + j * scale_, scale_, value);
  }
  bool Lit(int i, int j) const { return map_[i * scale_][j * scale_] > 0; }

 private:
  tMapOfSingle& map_;
  int scale_;
};

// The two-core steps below run a band of rows at a time (InBandsOnBothCores)
// of about kWorkPerBand units of work (a texel written, a sample taken);
// never fewer than kMinimumRowsPerBand rows.
constexpr std::int64_t kWorkPerBand = std::int64_t{1} << 21;
constexpr int kMinimumRowsPerBand = 16;

int RowsPerBand(int mapSize, std::int64_t workPerPoint) {
  const std::int64_t rows = kWorkPerBand / ((static_cast<std::int64_t>(mapSize) + 1) * workPerPoint);
  return static_cast<int>(std::clamp<std::int64_t>(rows, kMinimumRowsPerBand, static_cast<std::int64_t>(mapSize) + 1));
}

// Direct light: every point's block := |normal . towardsLight| (the dot
// product at extended precision, rounded to a single once), for points
// 0 .. mapSize on both axes, a band of rows at a time with afterBand(from, to)
// after each. Returns whether every value is an ordinary light value
// (IsOrdinaryLightValue), which decides how the smoothing may compute;
// shadows only add zeros.
template <typename AfterBand>
bool FillDirectLight(const tMapOfVector& normals, int mapSize, int textureScale, const TVector4f& towardsLight,
                     const PointBlocks& blocks, AfterBand&& afterBand) {
  std::atomic<bool> ordinary{true};
  auto at = [&](int i, int j, bool& allOrdinary) {
    const float v = std::fabs(platform::VectorDotProduct(normals[i][j], towardsLight));
    allOrdinary &= IsOrdinaryLightValue(v);
    blocks.Fill(i, j, v);
  };
  // A band of points i fills a band of whole texel rows, so the bands of both
  // cores never share a row.
  const std::int64_t texelsPerPoint = static_cast<std::int64_t>(textureScale) * textureScale;
  InBandsOnBothCores(
      mapSize, RowsPerBand(mapSize, texelsPerPoint),
      [&](int from, int to) {
        bool allOrdinary = true;
        for (int i = from; i < to; ++i)
          for (int j = 0; j <= mapSize; ++j) at(i, j, allOrdinary);
        if (!allOrdinary) ordinary.store(false);
      },
      afterBand);
  return ordinary.load();
}

// Shadow casting: sets to 0 the blocks of the lit points (i, j) for which
// some sample k = 2 .. reach of the ray P(k) = (i, height, j) + k x step,
// rounded to the nearest grid point through the edge rule, lies below the
// terrain there. step is in map units (cells along x and z, height units along
// y), each sample a single. The rows of j are marched a band at a time on both
// cores; after each band rowDone(j, count) is called on the calling thread for
// each of its rows in order, with the number of points of that row put in
// shadow.
template <typename RowDone>
void CastShadows(const tMapOfSingle& heights, int mapSize, const EdgeRule& edge, const TVector4f& step, int reach,
                 const PointBlocks& blocks, RowDone&& rowDone) {
  // Once the ray is at or above the highest point and not sinking, no later
  // sample can be higher than it.
  const float highest = HighestHeight(heights);
  const bool rising = step.y >= 0;
  const int samples = std::max(reach - 1, 0);
  std::vector<float> alongX(samples), upward(samples), alongZ(samples);
  for (int k = 2; k <= reach; ++k) {
    const float kf = static_cast<float>(k);
    alongX[k - 2] = kf * step.x;
    upward[k - 2] = kf * step.y;
    alongZ[k - 2] = kf * step.z;
  }
  // Row j's points; only their own blocks are read and written, so rows may
  // be marched on both cores at once. Returns how many it shadowed.
  auto march = [&](int j, std::vector<int>& rowOf) {
    const float pz = static_cast<float>(j);
    for (int k = 0; k < samples; ++k) rowOf[k] = edge(RoundToInt(pz + alongZ[k]));
    int shadowed = 0;
    for (int i = 0; i <= mapSize; ++i) {
      if (!blocks.Lit(i, j)) continue;
      const float px = static_cast<float>(i), py = heights[i][j];
      for (int k = 0; k < samples; ++k) {
        const float y = py + upward[k];
        if (rising && y >= highest) break;
        const float g = heights[edge(RoundToInt(px + alongX[k]))][rowOf[k]];
        if (g > y) {
          blocks.Fill(i, j, 0.0f);
          ++shadowed;
          break;
        }
      }
    }
    return shadowed;
  };
  std::vector<int> shadowedIn(static_cast<std::size_t>(mapSize) + 1, 0);
  // Most marches end within a few samples; a band is sized for about sixteen.
  constexpr std::int64_t kTypicalSamplesPerPoint = 16;
  InBandsOnBothCores(
      mapSize, RowsPerBand(mapSize, kTypicalSamplesPerPoint),
      [&](int from, int to) {
        std::vector<int> rowOf(samples);
        for (int j = from; j < to; ++j) shadowedIn[j] = march(j, rowOf);
      },
      [&](int from, int to) {
        for (int j = from; j < to; ++j) rowDone(j, shadowedIn[j]);
      });
}

}  // namespace

void tGLCustomRandomHDS::ComputeLightMap() {
  if (MapSize == 0) return;
  TaskName = "Light-map computation";
  TaskProgress = 0;
  const int ts = TextureScale;
  const int n = LightMapSide(MapSize, ts);
  LightMap.Resize(n, TakeFreshBlock(tMapOfSingle::BytesFor(n)));
  const TVector4f towardsLight = platform::VectorNegate(platform::VectorNormalizeXYZ(LightDirection));
  const PointBlocks blocks(LightMap, ts);

  const bool ordinary = FillDirectLight(NormalMap, MapSize, ts, towardsLight, blocks, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      TaskProgress = PercentageOf(i, MapSize);
      YieldToUserInterfaceTimes(MapSize + 1);
    }
  });

  if (Shadows) {
    TaskName = "Shadow casting";
    TaskProgress = 0;
    RestartYieldPacing();
    const TGLCoordinates& scale = RendererScale();
    const TVector4f step{towardsLight.x * scale.x,
                         static_cast<float>(static_cast<long double>(towardsLight.y) * 128.0L / scale.y),
                         towardsLight.z * scale.z, 0};
    const int reach = static_cast<int>(std::nearbyint(static_cast<long double>(MapSize) * 1.4L));
    // Only a shadowed point yields, as the march makes it.
    CastShadows(HeightMap, MapSize, EdgeRule(MapSize, Cyclic()), step, reach, blocks, [&](int j, int shadowed) {
      TaskProgress = PercentageOf(j, MapSize);
      YieldToUserInterfaceTimes(shadowed);
      CountWorkWithoutYields(MapSize + 1 - shadowed);
    });
  }

  if (LightSmoothing) {
    TaskName = "Light-map smoothing";
    TaskProgress = 0;
    RestartYieldPacing();
    SmoothLightMap(
        LightMap.Data(), n, ts - 1, ordinary, [&](int pass) { TaskProgress = PercentageOf(pass, ts); },
        &YieldToUserInterfaceTimes);
  }
}

void tGLCustomRandomHDS::ResetLightMap() {
  const int n = LightMapSide(MapSize, TextureScale);
  LightMap.Resize(n, TakeFreshBlock(tMapOfSingle::BytesFor(n)));
  LightMap.Fill(1.0f);
}

}  // namespace landscape
