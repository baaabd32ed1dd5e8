// The overview map over the 3D view: the picture of the whole landscape made
// after every build, the camera's marker on it, the "Map" toggle, and moving
// the camera by clicking and dragging on the map.
#include <QCheckBox>
#include <algorithm>
#include <exception>
#include <memory>

#include "app/core/camera_limits.h"
#include "app/core/map_picture.h"
#include "app/core/overview_map.h"
#include "app/core/view_settings.h"
#include "app/dlgKestrinU.h"
#include "platform/gl/scene_viewer.h"

namespace {

// Where the current landscape lies in the scene.
app::MapFrame MapFrameOf(const TdlgKestrin& w) {
  return {w.SceneViewer1->DummyCubeScale, w.TerrainRenderer1.Scale, w.Landscape->MapSize, w.Landscape->Cyclic()};
}

}  // namespace

void TdlgKestrin::ckMapClick() {
  SceneViewer1->Overlay.Visible = ckMap->isChecked();
  RedrawView();
}

void TdlgKestrin::UpdateMapPicture() {
  platform::gl::MapOverlay& overlay = SceneViewer1->Overlay;
  if (!Landscape) {
    ClearMapPicture();
    return;
  }
  try {
    app::MapPicture picture = app::MakeMapPicture(*Landscape, GLMaterialLibrary1);
    overlay.PictureWidth = picture.Width;
    overlay.PictureHeight = picture.Height;
    overlay.Rgb = std::make_shared<const std::vector<std::uint8_t>>(std::move(picture.Rgb));
    ++overlay.Version;
  } catch (...) {
    // The landscape is there to fly over even without its map.
    ClearMapPicture();
    throw;
  }
  RedrawView();
}

void TdlgKestrin::ClearMapPicture() {
  platform::gl::MapOverlay& overlay = SceneViewer1->Overlay;
  overlay.Rgb.reset();
  overlay.PictureWidth = overlay.PictureHeight = 0;
  ++overlay.Version;
  mapDragging_ = false;
  RedrawView();
}

void TdlgKestrin::UpdateMapMarker() {
  platform::gl::MapOverlay& overlay = SceneViewer1->Overlay;
  overlay.Visible = ckMap && ckMap->isChecked();
  const app::MapSquare square = app::MapSquareIn(SceneViewer1->width(), SceneViewer1->height());
  overlay.Left = square.Left;
  overlay.Top = square.Top;
  overlay.Side = square.Side;
  overlay.PixelRatio = SceneViewer1->devicePixelRatioF();
  if (!overlay.HasPicture() || !Landscape || Landscape->MapSize < 1) return;
  const platform::TGLCamera& camera = SceneViewer1->Camera;
  const app::MapMarker marker = app::MarkerOf(camera, MapFrameOf(*this));
  overlay.MarkerU = marker.U;
  overlay.MarkerV = marker.V;
  overlay.Heading = marker.Heading;
  overlay.FieldOfView = app::HorizontalFieldOfView(camera, SceneViewer1->width(), SceneViewer1->height());
}

bool TdlgKestrin::MapMouseDown(int x, int y) {
  const platform::gl::MapOverlay& overlay = SceneViewer1->Overlay;
  if (!overlay.Shown() || !Landscape || !ViewActive) return false;
  if (!app::MapSquare{overlay.Left, overlay.Top, overlay.Side}.Contains(x, y)) return false;
  mapDragging_ = true;
  MoveCameraToMapPixel(x, y);
  return true;
}

void TdlgKestrin::MapMouseMove(int x, int y) {
  if (mapDragging_) MoveCameraToMapPixel(x, y);
}

void TdlgKestrin::MoveCameraToMapPixel(int x, int y) {
  if (!Landscape || Landscape->MapSize < 1) return;
  const platform::gl::MapOverlay& overlay = SceneViewer1->Overlay;
  double u = 0, v = 0;
  app::MapSquare{overlay.Left, overlay.Top, overlay.Side}.FractionAt(x, y, u, v);
  platform::TGLCamera& camera = SceneViewer1->Camera;
  camera.Position = app::ScenePositionAt(u, v, camera, MapFrameOf(*this));
  KeepCameraOverLandscape();
  // The same altitude over the ground there, as the fly-over keeps it.
  const float ground = SceneViewer1->InterpolatedGroundHeight(camera.Position);
  camera.Position.y = app::CameraHeightOverGround(ground, CameraAltitude, SceneViewer1->DummyCubeScale.y);
  RedrawView();
}
