// The whole pipeline with every shaping step on pins the heights of a small
// landscape: a change in any step's loop order, edge rule or precision moves
// these numbers. Each switch takes its step out of the pipeline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/landscape_build.h"
#include "shaping_fixture.h"

namespace {

using shaping_test::Bits;

// FNV-1a over the bytes of the height map, column by column.
std::uint64_t HeightHash(const landscape::tGLCustomRandomHDS& l) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(l.HeightMap.Data());
  const std::size_t count = static_cast<std::size_t>(l.HeightMap.Side()) * l.HeightMap.Side() * sizeof(float);
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t k = 0; k < count; ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
  return hash;
}

// The panel's defaults at depth 5 with terraces on and land cover off, so that
// only the height steps run. Seed 21 gives land and sea in about equal parts.
app::PanelSettings PinnedSettings() {
  app::PanelSettings s;
  s.Depth = 5;
  s.Seed = 21;
  s.Stepped = true;
  s.LandCover = false;
  return s;
}

// A landscape built as "Apply" builds it, with the steps its pipeline ran.
struct Pipeline {
  app::StandaloneLandscape build;
  landscape::tGLFractalHDS& land = build.Landscape;
  std::vector<std::string> steps;

  explicit Pipeline(const app::PanelSettings& settings) {
    land.OnPipelineStep = [this](const char* step) {
      if (step) steps.emplace_back(step);
    };
    build.Build(settings, {});
  }
};

struct PinnedPoint {
  int x, y;
  std::uint32_t bits;
};

struct PinCase {
  const char* name;
  bool cyclic;
  bool stepped;  // terraces round away the finer digits of the earlier steps
  std::uint64_t hash;
  std::vector<PinnedPoint> points;
  int depth = 5;
};

class PinnedPipeline : public testing::TestWithParam<PinCase> {};

TEST_P(PinnedPipeline, HeightsAreUnchanged) {
  const PinCase& c = GetParam();
  app::PanelSettings settings = PinnedSettings();
  settings.Cyclic = c.cyclic;
  settings.Stepped = c.stepped;
  settings.Depth = c.depth;
  Pipeline p(settings);
  for (const PinnedPoint& point : c.points)
    EXPECT_EQ(Bits(p.land.HeightMap[point.x][point.y]), point.bits)
        << "[" << point.x << "][" << point.y << "] = " << p.land.HeightMap[point.x][point.y] << " 0x" << std::hex
        << Bits(p.land.HeightMap[point.x][point.y]);
  char hash[32];
  std::snprintf(hash, sizeof hash, "0x%016llx", static_cast<unsigned long long>(HeightHash(p.land)));
  EXPECT_EQ(HeightHash(p.land), c.hash) << "hash " << hash;
}

// Computed once from this implementation, after the same chain of steps run
// with the rain walk written out literally had given identical bytes.
INSTANTIATE_TEST_SUITE_P(
    Shaping, PinnedPipeline,
    testing::Values(PinCase{"EveryStep", true, true, 0x89ff4bcd661c16a1ull,
                            {{0, 0, 0xc372346e},  // -242.2048, one step below 0
                             {0, 13, 0x4372346e},
                             {27, 15, 0xc49760c5},
                             {15, 20, 0xc4c00b28},  // in the band under the sea surface
                             {32, 32, 0xc372346e}}},
                    PinCase{"Unterraced", true, false, 0xaf34be4a1d552591ull,
                            {{0, 0, 0xc356ff03},
                             {0, 13, 0x43b45f06},
                             {27, 15, 0xc4a4f8f5},
                             {15, 20, 0xc4c0090d},
                             {32, 32, 0xc356ff03}}},
                    PinCase{"UnterracedNonCyclic", false, false, 0xc30cd8b83f4a1ed5ull,
                            {{32, 0, 0x4593055f},
                             {30, 10, 0x44a9809a},
                             {27, 15, 0xc39a4859},
                             {21, 11, 0xc3d2462c},
                             {24, 2, 0x44663124}}},
                    // More drops and more points give rarer rounding differences a chance to show.
                    PinCase{"Depth7", true, false, 0x2452133bdcf90099ull, {}, 7},
                    PinCase{"Depth7NonCyclic", false, false, 0xf6ef0f84934f8cd0ull, {}, 7}),
    [](const testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });

// Terraces with the sea at height 0: heights just below 0 round to level 0,
// a whole number without sign, and lie at +0 like those just above it.
TEST(ShapingPipeline, TerracesAtSeaLevelZeroWriteNoNegativeZero) {
  app::PanelSettings settings;
  settings.Depth = 7;
  settings.Stepped = true;
  settings.SeaLevel = 0;
  settings.LandCover = false;
  Pipeline p(settings);
  int zeros = 0, negativeZeros = 0;
  const float* cells = p.land.HeightMap.Data();
  for (int k = 0; k < p.land.HeightMap.Side() * p.land.HeightMap.Side(); ++k) {
    zeros += cells[k] == 0;
    negativeZeros += Bits(cells[k]) == 0x80000000u;
  }
  EXPECT_GT(zeros, 0);
  EXPECT_EQ(negativeZeros, 0);
}

TEST(ShapingPipeline, RunsEveryStepInItsPlace) {
  Pipeline p(PinnedSettings());
  const std::vector<std::string> expected = {"ResetHeights", "ComputeHeights", "ErodeByRain", "ErodeByLife",
                                             "ErodeBySea",   "MakeSteps",      "LevelSea",    "MatchCyclicEdges",
                                             "ResetLightMap"};
  EXPECT_EQ(p.steps, expected);
}

struct SwitchCase {
  const char* step;
  bool app::PanelSettings::*field;
};

class ShapingSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(ShapingSwitch, TakesItsStepOutAndChangesTheHeights) {
  const SwitchCase& c = GetParam();
  Pipeline all(PinnedSettings());
  app::PanelSettings settings = PinnedSettings();
  settings.*c.field = false;
  Pipeline without(settings);
  for (const std::string& step : without.steps) EXPECT_NE(step, c.step);
  EXPECT_NE(HeightHash(without.land), HeightHash(all.land));
}

INSTANTIATE_TEST_SUITE_P(Shaping, ShapingSwitch,
                         testing::Values(SwitchCase{"ErodeByRain", &app::PanelSettings::RainErosion},
                                         SwitchCase{"ErodeByLife", &app::PanelSettings::LifeErosion},
                                         SwitchCase{"ErodeBySea", &app::PanelSettings::SeaErosion},
                                         SwitchCase{"MakeSteps", &app::PanelSettings::Stepped},
                                         SwitchCase{"LevelSea", &app::PanelSettings::Sea},
                                         SwitchCase{"MatchCyclicEdges", &app::PanelSettings::Cyclic}),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.step); });

}  // namespace
