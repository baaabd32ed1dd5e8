// render-screenshot: draws a landscape built from the panel's defaults offscreen
// from the placed camera and writes the frame as a PNG, for looking at.
//   render-screenshot OUT.png [depth=7] [cyclic=1] [quality=3] [landcover=1] [turn=0] [pitch=0]
//     [move=0] [lift=0] [lod=1] [far=1] [hidden=1] [fog=1] [dov=15] [focal=50] [width=659] [height=368]
//     [frames=1] [red=0] [KEY=N ...]
// where KEY is any setting's name in settings files (river-erosion=6, rivers=1, ...).
#include <QGuiApplication>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/core/landscape_build.h"
#include "app/core/texture_file_names.h"
#include "landscape/jpeg_loader.h"
#include "platform/gl/ground_height.h"
#include "platform/gl/offscreen_scene.h"

// Exits with 2 when no output path is given, with 1 when the build or render throws, and with 0
// otherwise.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fputs("usage: render-screenshot OUT.png [key=value ...]\n", stderr);
    return 2;
  }
  app::PanelSettings settings;
  app::ViewControls controls;
  double turn = 0, pitch = 0, move = 0, lift = 0;
  bool lod = true;
  bool far = true;  // the distant ground from the far field
  bool hidden = true;  // ground behind nearer ground left out
  int frames = 1;
  bool red = false;  // a red background, to make holes stand out
  int width = 659, height = 368;
  // Arguments after the output path are read as key=value, and any without '=' are skipped. atof
  // turns a value it cannot read into 0, so "fog=abc" turns fog off. Integer settings are
  // truncated, so "depth=7.9" gives depth 7, while turn, pitch, move and lift keep their
  // fractions.
  for (int i = 2; i < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    if (!eq) continue;
    const std::string key(argv[i], static_cast<std::size_t>(eq - argv[i]));
    const double value = std::atof(eq + 1);
    // A key that names a panel control with a Number or Flag sets that setting first. The named
    // keys below can then set the same field again.
    for (const app::PanelControl& control : app::kPanelControls)
      if ((control.Number || control.Flag) && control.Key == key)
        app::SetSettingPosition(settings, control, static_cast<int>(value));
    if (key == "depth") settings.Depth = static_cast<int>(value);
    else if (key == "cyclic") settings.Cyclic = value != 0;
    else if (key == "quality") settings.Quality = static_cast<int>(value);
    else if (key == "landcover") settings.LandCover = value != 0;
    else if (key == "turn") turn = value;
    else if (key == "pitch") pitch = value;
    else if (key == "move") move = value;
    else if (key == "lift") lift = value;
    else if (key == "lod") lod = value != 0;
    else if (key == "far") far = value != 0;
    else if (key == "hidden") hidden = value != 0;
    else if (key == "fog") controls.Fog = value != 0;
    else if (key == "dov") controls.DepthOfView = static_cast<int>(value);
    else if (key == "focal") controls.FocalLength = static_cast<int>(value);
    else if (key == "width") width = static_cast<int>(value);
    else if (key == "frames") frames = static_cast<int>(value);
    else if (key == "red") red = value != 0;
    else if (key == "height") height = static_cast<int>(value);
  }
  try {
    app::StandaloneLandscape built;
    built.Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR,
                           .Images = app::ImageLoading::WhenTheSchemeReadsThem,
                           .DefaultTexture = [] {
                             // Supplies the default texture by decoding the JPEG named by
                             // kDefaultTextureFile in the assets folder.
                             return std::move(*landscape::LoadJpegBitmap(std::string(ORVANTA_ASSETS_DIR "/") +
                                                                         app::kDefaultTextureFile));
                           }});
    platform::gl::OffscreenScene scene(width, height);
    // Ground heights come from the scene's field and the built renderer, interpolated at the
    // position asked for. Both scene and built are captured by reference.
    built.ShowIn(scene, controls, app::kDefaultSceneScale, [&](const platform::TVector3f& position) {
      return platform::gl::InterpolatedGroundHeight(scene.Field(), &built.Renderer, scene.DummyCubeScale, position);
    });
    scene.Lod = lod;
    scene.FarField = far;
    scene.LeaveOutHidden = hidden;
    if (red) scene.BackgroundColor = {1, 0, 0, 1};
    // These offsets are applied after ShowIn has placed the camera, so they shift the placed view
    // rather than replacing it.
    scene.Camera.Turn(static_cast<float>(turn));
    scene.Camera.Move(static_cast<float>(move));
    scene.Camera.Position.y += static_cast<float>(lift);
    scene.Camera.Pitch(static_cast<float>(pitch));
    // This first frame is drawn before any timing, so the one-off uploads stay out of the
    // averages. When frames is above 1, stats ends up holding the last timed frame.
    auto stats = scene.RenderFrame();
    if (frames > 1) {
      const auto start = std::chrono::steady_clock::now();
      const std::clock_t cpuStart = std::clock();
      for (int f = 0; f < frames; ++f) stats = scene.RenderFrame();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
      // For example, 30 frames in 0.6 s print 20.00 ms per frame and 30.0 fps.
      std::printf("%.2f ms per frame, %.1f fps, %.2f ms processor time per frame\n", 1000 * seconds / frames,
                  frames / seconds, 1000 * cpu / frames);
    }
    // The output path is converted from the local 8-bit encoding.
    scene.Grab().save(QString::fromLocal8Bit(argv[1]));
    const platform::gl::FramePlan& plan = scene.Renderer().LastPlan();
    const auto& levels = plan.levels;
    // For each level of the last plan, the loop counts the pieces that carry that level and sums
    // their triangles. It scans every piece once per level.
    for (std::size_t l = 0; l < levels.size(); ++l) {
      int pieces = 0, triangles = 0;
      for (const auto& p : plan.pieces)
        if (p.level == static_cast<int>(l)) ++pieces, triangles += platform::gl::PieceTriangles(p);
      std::printf("level %zu range %.1f morph %.1f..%.1f pieces %d triangles %d\n", l, levels[l].range,
                  levels[l].morphStart, levels[l].morphEnd, pieces, triangles);
    }
    std::printf("triangles %d pieces %d binds %d error '%s' camera %.2f %.2f %.2f\n", stats.triangles, stats.pieces,
                stats.textureBinds, scene.Renderer().LastError().c_str(), scene.Camera.Position.x,
                scene.Camera.Position.y, scene.Camera.Position.z);
  } catch (const std::exception& e) {
    // Any exception from building or rendering ends up here with its message.
    std::fprintf(stderr, "render-screenshot: %s\n", e.what());
    return 1;
  }
  return 0;
}
