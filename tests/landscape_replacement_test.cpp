// A landscape built beside the one on screen, with its own renderer and
// material library, handed over to the view's renderer: its materials, tile
// layout, scale and bounds move with it, and it is the landscape a build in
// place would have made.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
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

  app::StandaloneLandscape build;
  app::PrepareLandscape(build.Landscape, build.Renderer, Small(cyclic), &build.Classes, {});
  build.Camera = app::BuildLandscape(build.Landscape, {}, app::ImageLoading::WhenTheSchemeReadsThem);
  const int materials = build.Library.Count();
  ASSERT_EQ(materials, 4);
  const landscape::tGLFractalHDS* built = &build.Landscape;

  const std::unique_ptr<landscape::tGLFractalHDS> shown = app::MoveIntoView(build, view);
  EXPECT_EQ(shown.get(), built);
  EXPECT_THROW(app::MoveIntoView(build, view), std::logic_error) << "handed over once";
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
  app::StandaloneLandscape build;
  app::PrepareLandscape(build.Landscape, build.Renderer, Small(true), nullptr, {});
  app::BuildLandscape(build.Landscape, {}, app::ImageLoading::WhenTheSchemeReadsThem);
  platform::TGLTerrainRenderer view;
  view.MaterialLibrary = &onScreen.Library;
  EXPECT_THROW(app::MoveIntoView(build, view), std::logic_error);
  EXPECT_EQ(build.Landscape.TerrainRenderer(), &build.Renderer) << "still its own";
  EXPECT_EQ(build.Library.Count(), 4);
}

// As the window takes a build finished beside its view: into its own renderer
// and library, which held a landscape before. The tiles it serves there are
// those a build in place serves, textures and all, and once it goes nothing
// uses its materials.
TEST(Replacement, AHandedOverLandscapeServesItsTilesFromTheViewsRenderer) {
  for (const bool cyclic : {true, false}) {
    SCOPED_TRACE(cyclic);
    app::PanelSettings settings;
    settings.Depth = 6;
    settings.Seed = 99;
    settings.Cyclic = cyclic;
    app::StandaloneLandscape here;
    here.Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR});

    platform::TGLMaterialLibrary viewLibrary;
    platform::TGLTerrainRenderer view;
    view.MaterialLibrary = &viewLibrary;
    auto built = std::make_unique<app::StandaloneLandscape>();
    built->Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR});
    std::unique_ptr<landscape::tGLFractalHDS> moved = app::MoveIntoView(*built, view);
    built.reset();

    EXPECT_EQ(view.HeightDataSource(), moved.get());
    EXPECT_EQ(view.TileSize(), here.Renderer.TileSize());
    EXPECT_EQ(view.TilesPerTexture, here.Renderer.TilesPerTexture);
    EXPECT_EQ(view.Scale.z, here.Renderer.Scale.z);
    EXPECT_EQ(static_cast<bool>(view.OnGetTerrainBounds), !cyclic);
    ASSERT_EQ(viewLibrary.Count(), here.Library.Count());
    for (int m = 0; m < here.Library.Count(); ++m) {
      EXPECT_EQ(viewLibrary.Material(m).Name, here.Library.Material(m).Name);
      const platform::TBitmap24& a = viewLibrary.Material(m).Material.Texture.Image;
      const platform::TBitmap24& b = here.Library.Material(m).Material.Texture.Image;
      for (int row = 0; row < a.Height(); ++row)
        ASSERT_EQ(std::memcmp(a.ScanLine(row), b.ScanLine(row), a.RowBytes()), 0);
    }
    const platform::THeightData* tile = view.RequestTile(32, 0);
    const platform::THeightData* same = here.Renderer.RequestTile(32, 0);
    ASSERT_TRUE(tile && same);
    EXPECT_EQ(tile->MaterialName, same->MaterialName);
    for (int y = 0; y < tile->Size(); ++y)
      for (int x = 0; x < tile->Size(); ++x) ASSERT_EQ(tile->Height(x, y), same->Height(x, y));
    view.SetHeightDataSource(nullptr);
    moved.reset();
    EXPECT_EQ(viewLibrary.DeleteUnusedMaterials(), here.Library.Count()) << "nothing uses them any more";
  }
}

}  // namespace
