// The renderer on a real OpenGL context (under Xvfb): the default landscape
// drawn offscreen and saved for looking at, no holes, triangle counts, and
// failures that never leave the view.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <memory>
#include <set>
#include <string>

#include "platform/gl/offscreen_scene.h"
#include "platform/gl/scene_viewer.h"
#include "render_scene_setup.h"
#include "render_sources.h"

namespace render_test {
namespace {

using platform::gl::OffscreenScene;

constexpr int kWidth = 659, kHeight = 368;

BuiltLandscape& DefaultLandscape() {
  static std::unique_ptr<BuiltLandscape> built = BuildLandscape(app::PanelSettings{}, ORVANTA_ASSETS_DIR);
  return *built;
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 40 && qBlue(c) < 40; }

// Columns in which the background shows again below the ground's first pixel.
int ColumnsWithHoles(const QImage& image) {
  int holes = 0;
  for (int x = 0; x < image.width(); ++x) {
    bool ground = false;
    for (int y = 0; y < image.height(); ++y) {
      const bool red = IsRed(image.pixel(x, y));
      if (!red) ground = true;
      if (red && ground) {
        ++holes;
        break;
      }
    }
  }
  return holes;
}

TEST(RenderDefaultLandscape, ShowsTexturedGroundUnderFogBelowTheSky) {
  OffscreenScene scene(kWidth, kHeight);
  SetUpView(DefaultLandscape(), scene);
  const auto stats = scene.RenderFrame();
  EXPECT_EQ(scene.Renderer().LastError(), "");
  const QImage image = scene.Grab();
  const QString path = QDir::current().absoluteFilePath("render_default_landscape.png");
  ASSERT_TRUE(image.save(path));
  std::printf("screenshot: %s, %d triangles\n", qPrintable(path), stats.triangles);

  // The camera looks level across the ground: sky above, ground below.
  const QColor sky(166, 202, 240);
  EXPECT_EQ(QColor(image.pixel(kWidth / 2, 2)).rgb(), sky.rgb());
  EXPECT_NE(QColor(image.pixel(kWidth / 2, kHeight - 2)).rgb(), sky.rgb());
  // Textured: the lower rows vary from pixel to pixel.
  std::set<QRgb> colours;
  for (int x = 0; x < kWidth; x += 3) colours.insert(image.pixel(x, kHeight - 10));
  EXPECT_GT(colours.size(), 50u);
  // Fogged: just below the horizon the ground is close to the fog colour.
  int fogged = 0, ground = 0;
  for (int x = 0; x < kWidth; ++x)
    for (int y = kHeight / 2; y < kHeight; ++y) {
      const QRgb c = image.pixel(x, y);
      if (c == sky.rgb()) continue;
      ++ground;
      const auto& fog = scene.Fog.Color;
      if (std::abs(qRed(c) - fog.red * 255) < 60 && std::abs(qGreen(c) - fog.green * 255) < 60 &&
          std::abs(qBlue(c) - fog.blue * 255) < 60)
        ++fogged;
    }
  EXPECT_GT(ground, kWidth * kHeight / 4);
  EXPECT_GT(fogged, 0);
}

TEST(RenderDefaultLandscape, TriangleCountsStayNearTheBudget) {
  OffscreenScene scene(kWidth, kHeight);
  SetUpView(DefaultLandscape(), scene);
  const int lod = scene.RenderFrame().triangles;
  EXPECT_GT(lod, 5000);
  EXPECT_LT(lod, 40000);
  scene.Lod = false;
  EXPECT_GT(scene.RenderFrame().triangles, lod);
  scene.Lod = true;
  scene.Camera.Pitch(80);  // the sky: almost every node culled
  EXPECT_LT(scene.RenderFrame().triangles, lod / 10);
}

// The far field, drawn where it stands in for the tiles' textures, shows what
// they show: the same frame drawn with the tiles' textures all the way differs
// only by filtering (the far field's mipmaps run across tile borders).
TEST(RenderDefaultLandscape, TheFarFieldShowsWhatTheTilesShow) {
  OffscreenScene scene(kWidth, kHeight);
  SetUpView(DefaultLandscape(), scene);
  scene.Fog.Enabled = false;
  const auto far = scene.RenderFrame();
  const QImage withFarField = scene.Grab();
  scene.FarField = false;
  const auto tiles = scene.RenderFrame();
  const QImage withTiles = scene.Grab();
  EXPECT_EQ(far.triangles, tiles.triangles);
  EXPECT_LT(far.textureBinds, tiles.textureBinds);
  double difference = 0;
  int ground = 0, near = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const QRgb a = withFarField.pixel(x, y), b = withTiles.pixel(x, y);
      if (b == QColor(166, 202, 240).rgb()) continue;
      ++ground;
      difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      // The bottom rows are near the eye: drawn with the tiles' own textures either way.
      if (y >= kHeight - 20) near += a != b;
    }
  ASSERT_GT(ground, kWidth * kHeight / 4);
  EXPECT_LT(difference / ground, 2.0);  // a far field one grid step off: about 11
  EXPECT_EQ(near, 0);
}

// Ground left out as hidden behind nearer ground was truly hidden: frames
// drawn with and without leaving it out are equal pixel for pixel, from views
// among hills (depth 9, where a mountain stands before the placed camera) that
// look level, turned, tilted up and down and from low over the slopes.
TEST(RenderHiddenGround, LeavingOutHiddenPiecesChangesNoPixel) {
  app::PanelSettings settings;
  settings.Depth = 9;
  static std::unique_ptr<BuiltLandscape> built = BuildLandscape(settings, ORVANTA_ASSETS_DIR);
  struct View {
    float turn, pitch, lift, move;
  };
  const View views[] = {{0, 0, 0, 0},    {60, 0, 0, 0},    {150, 0, 0, 0},  {-90, 5, 0, 0},
                        {20, -10, 0, 0}, {-30, 0, -20, 0}, {0, 0, 0, 200}, {200, -4, 10, 400}};
  int fewer = 0;
  for (const View& v : views) {
    OffscreenScene scene(kWidth, kHeight);
    SetUpView(*built, scene);
    scene.BackgroundColor = {1, 0, 0, 1};
    scene.Camera.Turn(v.turn);
    scene.Camera.Move(v.move);
    scene.Camera.Position.y += v.lift;
    scene.Camera.Pitch(v.pitch);
    const int left = scene.RenderFrame().triangles;
    const QImage leftOut = scene.Grab();
    scene.LeaveOutHidden = false;
    const int all = scene.RenderFrame().triangles;
    const QImage drawn = scene.Grab();
    EXPECT_LE(left, all);
    fewer += left < all;
    EXPECT_TRUE(leftOut == drawn) << "turn " << v.turn << " pitch " << v.pitch << " lift " << v.lift << " move "
                                  << v.move;
  }
  EXPECT_GE(fewer, 3);  // the test saw ground left out
}

// With land cover off every tile shows the window's "Default" texture, whose
// material has no emission set: the ground shows the texture, not black.
TEST(RenderDefaultTexture, ShowsTheTextureOfAMaterialWithoutEmission) {
  app::PanelSettings settings;
  settings.Depth = 6;
  settings.LandCover = false;
  auto built = BuildLandscape(settings, ORVANTA_ASSETS_DIR);
  OffscreenScene scene(kWidth, kHeight);
  SetUpView(*built, scene);
  scene.Fog.Enabled = false;
  EXPECT_GT(scene.RenderFrame().triangles, 0);
  const QImage image = scene.Grab();
  long long brightness = 0;
  std::set<QRgb> colours;
  for (int x = 0; x < kWidth; ++x) {
    const QRgb c = image.pixel(x, kHeight - 5);
    brightness += qRed(c) + qGreen(c) + qBlue(c);
    colours.insert(c);
  }
  EXPECT_GT(brightness / kWidth, 60);
  EXPECT_GT(colours.size(), 50u);
}

struct HoleCase {
  const char* name;
  bool cyclic;
  float turn, pitch, lift, move;
};

class RenderHoles : public ::testing::TestWithParam<HoleCase> {};

// A red background and no fog: any pixel of it below the ground's first
// pixel in a column is a hole or a crack.
TEST_P(RenderHoles, NoBackgroundShowsThroughTheGround) {
  const HoleCase& c = GetParam();
  app::PanelSettings settings;
  settings.Cyclic = c.cyclic;
  settings.Quality = static_cast<int>(app::LandCoverQuality::Basic);
  static std::unique_ptr<BuiltLandscape> cyclic, bounded;
  auto& built = c.cyclic ? cyclic : bounded;
  if (!built) built = BuildLandscape(settings, "");
  OffscreenScene scene(kWidth, kHeight);
  SetUpView(*built, scene);
  scene.BackgroundColor = {1, 0, 0, 1};
  scene.Fog.Enabled = false;
  scene.Camera.Turn(c.turn);
  scene.Camera.Move(c.move);
  scene.Camera.Position.y += c.lift;
  scene.Camera.Pitch(c.pitch);
  EXPECT_GT(scene.RenderFrame().triangles, 0);
  const QImage image = scene.Grab();
  EXPECT_EQ(ColumnsWithHoles(image), 0) << c.name;
  if (c.cyclic && c.pitch <= -60) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) red += IsRed(image.pixel(x, y));
    EXPECT_EQ(red, 0) << "an endless ground seen from above fills the view";
  }
}

INSTANTIATE_TEST_SUITE_P(Views, RenderHoles,
                         ::testing::Values(HoleCase{"level", true, 0, 0, 0, 0},
                                           HoleCase{"turned and far", true, 135, -3, 30, 3000},
                                           HoleCase{"from above", true, 30, -70, 500, 0},
                                           HoleCase{"straight down", true, 0, -89, 700, 0},
                                           HoleCase{"bounded, across", false, -135, -15, 100, 0}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return n;
                         });

TEST(RenderFailures, AFailingTilePreparationLeavesTheSkyAndAMessage) {
  FormulaSource source;
  source.fail = true;
  platform::TGLTerrainRenderer renderer;
  renderer.SetHeightDataSource(&source);
  OffscreenScene scene(64, 48);
  scene.TerrainRenderer = &renderer;
  scene.Camera.Position = {-10, 20, 10};
  platform::gl::TerrainDrawStats stats;
  EXPECT_NO_THROW(stats = scene.RenderFrame());
  EXPECT_EQ(stats.triangles, 0);
  EXPECT_NE(scene.Renderer().LastError().find("cannot be prepared"), std::string::npos);
  EXPECT_EQ(QColor(scene.Grab().pixel(32, 40)).rgb(), QColor(166, 202, 240).rgb());
}

// A scene viewer over a small rough endless ground (period 64).
struct ViewerOverRoughGround : ::testing::Test {
  FormulaSource source;
  platform::TGLTerrainRenderer renderer;
  platform::gl::TGLSceneViewer viewer;

  ViewerOverRoughGround() {
    source.height = [](int u, int v) { return RoughHeight(u, v, 64); };
    renderer.SetTileSize(16);
    renderer.TilesPerTexture = 4;
    renderer.SetHeightDataSource(&source);
    viewer.resize(320, 200);
    viewer.TerrainRenderer = &renderer;
    viewer.Camera.Position = {-32, 30, 100};
    viewer.Camera.DepthOfView = 500;
  }
  ~ViewerOverRoughGround() override { renderer.SetHeightDataSource(nullptr); }
};

TEST_F(ViewerOverRoughGround, DrawsTheGroundInAWindowAndKeepsFailuresInside) {
  EXPECT_EQ(viewer.LastTriangleCount(), 0);
  viewer.show();
  viewer.grabFramebuffer();
  EXPECT_GT(viewer.LastTriangleCount(), 0);
  EXPECT_TRUE(viewer.LastError().isEmpty()) << viewer.LastError().toStdString();
  EXPECT_NEAR(viewer.InterpolatedGroundHeight({-3, 0, 5}), RoughHeight(3, 5, 64) / 128.0f, 1e-4f);

  // A source whose tiles fail: no exception reaches the event loop.
  FormulaSource failing;
  failing.fail = true;
  renderer.SetHeightDataSource(&failing);
  EXPECT_NO_THROW(viewer.grabFramebuffer());
  EXPECT_EQ(viewer.LastTriangleCount(), 0);
  EXPECT_FALSE(viewer.LastError().isEmpty());
  EXPECT_EQ(viewer.InterpolatedGroundHeight({-3, 0, 5}), 0.0f);
}

// The view draws what is asked for at most once per frame interval (60 a
// second, or the display's refresh where it is lower), and nothing while it or
// its window is hidden or minimised.
TEST_F(ViewerOverRoughGround, DrawsAtMostOneFramePerIntervalAndNoneWhileHiddenOrMinimised) {
  // Asks for frames as fast as the event loop turns, for ms milliseconds;
  // returns how long it took.
  auto requestFor = [this](int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      viewer.RequestFrame();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return static_cast<double>(clock.elapsed());
  };
  EXPECT_GE(viewer.FrameIntervalMs(), 1000.0 / 60);
  viewer.show();
  requestFor(300);
  ASSERT_GT(viewer.FramesDrawn(), 0);

  qint64 before = viewer.FramesDrawn();
  const double ms = requestFor(600);
  const qint64 drawn = viewer.FramesDrawn() - before;
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, ms / viewer.FrameIntervalMs() + 1);

  viewer.hide();
  before = viewer.FramesDrawn();
  requestFor(200);
  EXPECT_EQ(viewer.FramesDrawn(), before) << "drawn while hidden";
  viewer.show();
  requestFor(200);
  EXPECT_GT(viewer.FramesDrawn(), before);

  viewer.showMinimized();
  requestFor(100);
  before = viewer.FramesDrawn();
  requestFor(200);
  EXPECT_EQ(viewer.FramesDrawn(), before) << "drawn while minimised";
  viewer.showNormal();
  requestFor(200);
  EXPECT_GT(viewer.FramesDrawn(), before);
}

// The overview map over the sky: the picture in its square, the right way up
// and round, a dark border, the camera's dot at its marker, and the sky
// everywhere else; nothing of it while hidden.
TEST(RenderMapOverlay, DrawsThePictureInItsSquareWithTheCamerasDot) {
  OffscreenScene scene(kWidth, kHeight);
  constexpr int kSide = 64;
  // Quadrants: top left green, top right blue, bottom left yellow, bottom right magenta.
  auto rgb = std::make_shared<std::vector<std::uint8_t>>(kSide * kSide * 3);
  for (int v = 0; v < kSide; ++v)
    for (int u = 0; u < kSide; ++u) {
      const bool right = u >= kSide / 2, bottom = v >= kSide / 2;
      std::uint8_t* p = rgb->data() + (v * kSide + u) * 3;
      p[0] = bottom ? 200 : 0;
      p[1] = right && bottom ? 0 : (right ? 0 : 200);
      p[2] = right ? 200 : 0;
    }
  platform::gl::MapOverlay& overlay = scene.Overlay;
  overlay.PictureWidth = overlay.PictureHeight = kSide;
  overlay.Rgb = rgb;
  overlay.Version = 1;
  overlay.Left = 400;
  overlay.Top = 20;
  overlay.Side = 160;
  overlay.MarkerU = 0.5;
  overlay.MarkerV = 0.5;
  overlay.Heading = -1.5707963;  // looking up the map
  overlay.FieldOfView = 0.7;

  auto near = [](QRgb c, int r, int g, int b) {
    return std::abs(qRed(c) - r) <= 4 && std::abs(qGreen(c) - g) <= 4 && std::abs(qBlue(c) - b) <= 4;
  };
  const int sky[3] = {166, 202, 240};
  scene.RenderFrame();
  QImage image = scene.Grab();
  EXPECT_TRUE(near(image.pixel(440, 140), sky[0], sky[1], sky[2])) << "hidden: the sky";

  overlay.Visible = true;
  scene.RenderFrame();
  EXPECT_EQ(scene.Renderer().LastError(), "");
  image = scene.Grab();
  EXPECT_TRUE(near(image.pixel(420, 40), 0, 200, 0));      // top left
  EXPECT_TRUE(near(image.pixel(540, 40), 0, 0, 200));      // top right
  EXPECT_TRUE(near(image.pixel(440, 160), 200, 200, 0));   // bottom left
  EXPECT_TRUE(near(image.pixel(540, 160), 200, 0, 200));   // bottom right
  const QRgb dot = image.pixel(480, 100);
  EXPECT_TRUE(qRed(dot) > 180 && qGreen(dot) < 60 && qBlue(dot) < 60) << "the camera's dot at the marker";
  EXPECT_TRUE(near(image.pixel(399, 100), 26, 26, 26)) << "the border";
  EXPECT_TRUE(near(image.pixel(300, 100), sky[0], sky[1], sky[2])) << "beside the map";
  EXPECT_TRUE(near(image.pixel(480, 250), sky[0], sky[1], sky[2])) << "below the map";
  // The wedge lightens the ground above the dot, not below it.
  const QRgb ahead = image.pixel(483, 80), behind = image.pixel(483, 120);
  EXPECT_GT(qRed(ahead), 60) << "ahead of the camera";
  EXPECT_TRUE(near(behind, 200, 0, 200) || near(behind, 200, 200, 0)) << "behind it";
}

}  // namespace
}  // namespace render_test
