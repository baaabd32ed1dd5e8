// A landscape built beside the one on screen, with its own renderer and
// material library, handed over to the view's renderer: its materials, tile
// layout, scale and bounds move with it, and it is the landscape a build in
// place would have made.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/core/landscape_build.h"

namespace {

app::PanelSettings Small(bool cyclic) {
  app::PanelSettings s;
  s.Depth = 5;  // 32 cells: tiles of 16, so the view's renderer must change its tile size
  s.Cyclic = cyclic;
  s.Quality = static_cast<int>(app::LandCoverQuality::Basic);
  return s;
}

class Replacement : public testing::TestWithParam<bool> {};

TEST_P(Replacement, MovesIntoTheViewWithItsMaterialsLayoutAndBounds) {
  const bool cyclic = GetParam();
  platform::TGLMaterialLibrary viewLibrary;
  platform::TGLTerrainRenderer view;
  view.MaterialLibrary = &viewLibrary;
  view.SetTileSize(app::kRendererTileSize);

  app::LandscapeUnderConstruction build;
  app::PrepareLandscape(*build.Landscape, build.Renderer, Small(cyclic), &build.Classes, {});
  build.Camera = app::BuildLandscape(*build.Landscape, {}, app::ImageLoading::WhenTheSchemeReadsThem);
  const int materials = build.Library.Count();
  ASSERT_EQ(materials, 4);
  const landscape::tGLFractalHDS* built = build.Landscape.get();

  const std::unique_ptr<landscape::tGLFractalHDS> shown = app::MoveIntoView(build, view);
  EXPECT_EQ(shown.get(), built);
  EXPECT_FALSE(build.Landscape);
  EXPECT_EQ(build.Library.Count(), 0);
  EXPECT_EQ(build.Renderer.HeightDataSource(), nullptr);
  EXPECT_EQ(viewLibrary.Count(), materials);
  EXPECT_NE(viewLibrary.LibMaterialByName("Landscape00"), nullptr);
  EXPECT_EQ(shown->TerrainRenderer(), &view);
  EXPECT_EQ(view.HeightDataSource(), shown.get());
  EXPECT_EQ(view.TileSize(), 16);
  EXPECT_EQ(view.TilesPerTexture, 2.0f);
  EXPECT_EQ(view.Scale.z, 32.0f / 128.0f);
  EXPECT_EQ(static_cast<bool>(view.OnGetTerrainBounds), !cyclic);

  // The same landscape as a build made in place.
  app::StandaloneLandscape inPlace;
  inPlace.Build(Small(cyclic), {});
  const std::size_t bytes = static_cast<std::size_t>(shown->HeightMap.Side()) * shown->HeightMap.Side() * sizeof(float);
  ASSERT_EQ(inPlace.Landscape.HeightMap.Side(), shown->HeightMap.Side());
  EXPECT_EQ(std::memcmp(inPlace.Landscape.HeightMap.Data(), shown->HeightMap.Data(), bytes), 0);
}

INSTANTIATE_TEST_SUITE_P(Landscape, Replacement, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Cyclic" : "Bounded");
                         });

// The landscape on screen keeps its materials until it is gone: a move while
// its names are still in the view's library moves nothing.
TEST(Replacement, RefusesWhileTheReplacedLandscapesMaterialsRemain) {
  app::StandaloneLandscape onScreen;
  onScreen.Build(Small(true), {});
  app::LandscapeUnderConstruction build;
  app::PrepareLandscape(*build.Landscape, build.Renderer, Small(true), nullptr, {});
  app::BuildLandscape(*build.Landscape, {}, app::ImageLoading::WhenTheSchemeReadsThem);
  platform::TGLTerrainRenderer view;
  view.MaterialLibrary = &onScreen.Library;
  EXPECT_THROW(app::MoveIntoView(build, view), std::logic_error);
  EXPECT_TRUE(build.Landscape);
  EXPECT_EQ(build.Library.Count(), 4);
}

}  // namespace
