// A yield hook that throws (as a cancel button does) in the middle of a step
// whose work is shared with a second core: the build ends with that failure,
// the helper thread has been joined, and the landscape can still be destroyed.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/core/parameter_copy.h"
#include "shading_fixture.h"

namespace {

struct Cancelled : std::runtime_error {
  Cancelled() : std::runtime_error("cancelled") {}
};

struct CancelCase {
  const char* task;  // the step whose yields count
  int yield;         // the yield of that step that throws
  bool landforms = false;  // with the island, river erosion, slope limit and rivers on
};

// The panel's defaults at depth 7 (texture scale 4, shadows) with a low sun,
// so that shadows fall: large enough for every step below to share its work
// with a second core where there is one.
app::PanelSettings LowSunAtDepth7() {
  app::PanelSettings s;
  s.Depth = 7;
  s.SunHeight = 8;
  s.Quality = static_cast<int>(app::LandCoverQuality::Basic);
  return s;
}

class CancelledBuild : public testing::TestWithParam<CancelCase> {
 protected:
  static void ThrowAtTheChosenYield() {
    if (land_->TaskName == case_->task && ++yields_ == case_->yield) throw Cancelled();
  }
  static inline const landscape::tGLCustomRandomHDS* land_ = nullptr;
  static inline const CancelCase* case_ = nullptr;
  static inline int yields_ = 0;
};

TEST_P(CancelledBuild, EndsTheBuildAndLeavesTheLandscapeDestructible) {
  auto s = std::make_unique<shading_test::ShadedLandscape>(8);
  app::PanelSettings settings = LowSunAtDepth7();
  if (GetParam().landforms) {
    settings.Island = 3;
    settings.RiverErosion = 6;
    settings.SlopeLimit = 5;
    settings.Rivers = true;
  }
  app::CopyParameters(settings, s->land, nullptr);
  land_ = &s->land;
  case_ = &GetParam();
  yields_ = 0;
  landscape::SetYieldHook(&ThrowAtTheChosenYield);
  EXPECT_THROW(s->land.GenerateLandscape(), Cancelled);
  landscape::SetYieldHook(nullptr);
  EXPECT_EQ(s->land.TaskName, GetParam().task);
  s.reset();
}

INSTANTIATE_TEST_SUITE_P(SharedSteps, CancelledBuild,
                         testing::Values(CancelCase{"Normal computation", 1000},
                                         CancelCase{"Light-map computation", 1000},
                                         CancelCase{"Shadow casting", 1},
                                         CancelCase{"Light-map smoothing", 1000},
                                         // in the second pass, both cores in the midst of their columns
                                         CancelCase{"Light-map smoothing", 300000},
                                         CancelCase{"Texture creation", 1000},
                                         CancelCase{"Island", 10, true},
                                         // filling the depressions, finding the receivers on both cores, in the
                                         // third step
                                         CancelCase{"River erosion", 2, true},
                                         CancelCase{"River erosion", 5, true},
                                         CancelCase{"River erosion", 30, true},
                                         // checking on both cores, in the first sweep, in a later pass
                                         CancelCase{"Slope limit", 1, true},
                                         CancelCase{"Slope limit", 4, true},
                                         CancelCase{"Slope limit", 10, true},
                                         CancelCase{"Drainage", 3, true},
                                         CancelCase{"Texture creation", 1000, true}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                           std::string name;
                           for (const char* c = info.param.task; *c; ++c)
                             if (std::isalpha(static_cast<unsigned char>(*c))) name += *c;
                           return name + "AtYield" + std::to_string(info.param.yield) +
                                  (info.param.landforms ? "WithLandforms" : "");
                         });

}  // namespace
