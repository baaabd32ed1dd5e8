// The memory a whole build needs, checked before anything is allocated.
#include "landscape/memory_budget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The available amount every case is checked against: a 16 GB desktop.
constexpr std::uint64_t kAvailable = 16'000'000'000;

struct BuildCase {
  int depth;
  int textureScale;  // the landscape's TextureScale: 4 is the panel's default position 2, 16 position 4
  bool view;         // built in the window, whose view shows it afterwards
  std::string refusal;  // "" when the build fits
  bool drainage = false;  // river erosion or rivers on
  bool slopeLimit = false;
};

class BuildMemory : public testing::TestWithParam<BuildCase> {};

TEST_P(BuildMemory, RefusesABuildThatExceedsTheAvailableMemory) {
  const BuildCase& c = GetParam();
  landscape::BuildMemoryShape shape;
  shape.Depth = c.depth;
  shape.TextureScale = c.textureScale;
  shape.View = c.view;
  shape.Drainage = c.drainage;
  shape.SlopeLimit = c.slopeLimit;
  std::string message;
  try {
    landscape::EnsureBuildFits(shape, kAvailable);
  } catch (const landscape::NotEnoughMemoryError& e) {
    message = e.what();
  }
  if (c.refusal.empty()) {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_EQ(message, "Not enough memory for a landscape of depth " + std::to_string(c.depth) + ": about " +
                           c.refusal + " GB needed, 16.0 GB available");
  }
}

// Depth 12 at the default scale needs about 2.2 GB (orvanta-gen's peak is
// 2.2 GB); at scale position 4 it wants a 17 GB light map besides 13 GB of
// tile textures.
INSTANTIATE_TEST_SUITE_P(
    Depths12To25, BuildMemory,
    testing::Values(BuildCase{12, 4, false, ""}, BuildCase{12, 4, true, ""}, BuildCase{12, 16, false, "30.5"},
                    BuildCase{13, 4, false, ""}, BuildCase{13, 4, true, ""}, BuildCase{14, 4, false, "35.5"},
                    BuildCase{14, 4, true, "39.4"}, BuildCase{15, 4, false, "142"}, BuildCase{16, 4, false, "567"},
                    BuildCase{17, 4, false, "2268"}, BuildCase{18, 4, false, "9072"}, BuildCase{19, 4, false, "36285"},
                    BuildCase{20, 4, false, "145136"}, BuildCase{21, 4, false, "580543"},
                    BuildCase{22, 4, false, "2322170"}, BuildCase{23, 4, false, "9288676"},
                    BuildCase{24, 4, false, "37154700"}, BuildCase{25, 4, false, "148618794"},
                    BuildCase{25, 4, true, "162504888"}, BuildCase{25, 16, false, "2040130702"},
                    // The flow routing adds 52 bytes a point: 14 GB at depth 14.
                    BuildCase{13, 4, false, "", true}, BuildCase{14, 4, false, "49.5", true},
                    // The slope limit alone adds 29 bytes a point; with the
                    // flow routing, which runs before it, nothing more.
                    BuildCase{14, 4, false, "43.3", false, true}, BuildCase{14, 4, false, "49.5", true, true}),
    [](const testing::TestParamInfo<BuildCase>& info) {
      return "depth" + std::to_string(info.param.depth) + "_scale" + std::to_string(info.param.textureScale) +
             (info.param.view ? "_view" : "") + (info.param.drainage ? "_drainage" : "") +
             (info.param.slopeLimit ? "_slopes" : "");
    });

// A build that replaces a landscape may use the memory that landscape holds:
// it is refused only when it cannot fit even in its place, and is told
// whether it fits beside it.
TEST(ReplacementMemory, CountsWhatTheReplacedLandscapeHolds) {
  landscape::BuildMemoryShape build;
  build.Depth = 11;
  build.View = true;
  landscape::BuildMemoryShape replaced = build;
  const std::uint64_t needed = landscape::EstimateBuildPeakBytes(build);
  const std::uint64_t held = landscape::EstimateLandscapeHeldBytes(replaced);
  ASSERT_GT(held, 0u);
  ASSERT_LT(held, needed);  // the maps of a build are more than what stays

  EXPECT_EQ(landscape::EnsureReplacementFits(build, &replaced, needed), landscape::BuildRoom::BesideTheReplaced);
  EXPECT_EQ(landscape::EnsureReplacementFits(build, &replaced, needed - held),
            landscape::BuildRoom::OnlyInPlaceOfTheReplaced);
  EXPECT_THROW(landscape::EnsureReplacementFits(build, &replaced, needed - held - 1),
               landscape::NotEnoughMemoryError);
  EXPECT_THROW(landscape::EnsureReplacementFits(build, nullptr, needed - 1), landscape::NotEnoughMemoryError);
  // What cannot fit anywhere is refused, however large the landscape replaced.
  landscape::BuildMemoryShape huge = build;
  huge.Depth = 25;
  EXPECT_THROW(landscape::EnsureReplacementFits(huge, &replaced, needed), landscape::NotEnoughMemoryError);
}

TEST(ReplacementMemory, AHeldLandscapeIsItsHeightsAndTexturesAndWhatTheViewAdds) {
  landscape::BuildMemoryShape shape;
  shape.Depth = 10;
  shape.TextureScale = 4;
  shape.View = false;
  const std::uint64_t points = 1025ull * 1025ull, texels = 1024ull * 1024ull * 16ull;
  EXPECT_EQ(landscape::EstimateLandscapeHeldBytes(shape), points * 4 + texels * 3);
  shape.LandCover = false;
  EXPECT_EQ(landscape::EstimateLandscapeHeldBytes(shape), points * 4);
  shape.View = true;
  EXPECT_GT(landscape::EstimateLandscapeHeldBytes(shape), points * 4);
}

}  // namespace

namespace {

constexpr std::uint64_t kNoLimit = UINT64_MAX;
constexpr std::uint64_t kGB = 1'000'000'000;

struct LimitsCase {
  const char* label;
  landscape::MemoryLimits limits;
  std::uint64_t headroom;
};

class MemoryHeadroom : public testing::TestWithParam<LimitsCase> {};

// A build may take the least that any limit leaves: the machine's free
// memory, a ulimit on the address space or the data, or a container's cgroup.
TEST_P(MemoryHeadroom, IsTheSmallestThatAnyLimitLeaves) {
  EXPECT_EQ(landscape::SmallestHeadroom(GetParam().limits), GetParam().headroom);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, MemoryHeadroom,
    testing::Values(LimitsCase{"free_memory_alone", {.Available = 16 * kGB}, 16 * kGB},
                    LimitsCase{"ulimit_v", {.Available = 16 * kGB, .AddressSpaceLimit = 4 * kGB, .AddressSpaceUsed = kGB}, 3 * kGB},
                    LimitsCase{"ulimit_d", {.Available = 16 * kGB, .DataLimit = 2 * kGB, .DataUsed = kGB / 2}, 3 * kGB / 2},
                    LimitsCase{"cgroup", {.Available = 16 * kGB, .CgroupHeadroom = kGB}, kGB},
                    LimitsCase{"use_beyond_the_limit", {.Available = 16 * kGB, .AddressSpaceLimit = kGB, .AddressSpaceUsed = 2 * kGB}, 0},
                    LimitsCase{"nothing_known", {}, kNoLimit}),
    [](const testing::TestParamInfo<LimitsCase>& info) { return std::string(info.param.label); });

TEST(MemoryHeadroom, OfACgroupIsItsLimitLessItsUse) {
  EXPECT_EQ(landscape::CgroupHeadroomOf("4000000000\n", "1000000000\n"), 3 * kGB);
  EXPECT_EQ(landscape::CgroupHeadroomOf("max\n", "1000000000\n"), kNoLimit);
  EXPECT_EQ(landscape::CgroupHeadroomOf("1000\n", "2000\n"), 0u);
  EXPECT_EQ(landscape::CgroupHeadroomOf("", ""), kNoLimit) << "no such cgroup file";
}

}  // namespace
