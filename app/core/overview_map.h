#pragma once
// The overview map in the 3D view: where its square stands in the view, where
// the camera is on the map picture and which way it looks, and where a point
// of the map puts the camera. The map picture (map_picture.h) covers map
// positions 0 .. MapSize along both axes; positions here are fractions of it,
// u along the picture's columns (the first map index), v down its rows (the
// second).
#include <cstdint>

#include "platform/camera.h"
#include "platform/vector_geometry.h"

namespace app {

// The map's square, in the view's pixels from its top-left corner.
struct MapSquare {
  int Left = 0, Top = 0, Side = 0;
  bool Contains(int x, int y) const { return x >= Left && x < Left + Side && y >= Top && y < Top + Side; }
  // The picture fraction shown at view pixel (x, y), the pixel's centre;
  // outside the square it is clamped to the nearest edge pixel.
  void FractionAt(int x, int y, double& u, double& v) const;
};

// The map's square in a view of width x height pixels: in the top-right
// corner, kMapMargin pixels from both edges, a third of the view's height a
// side but at least kMinMapSide pixels, and never more than the view holds.
inline constexpr int kMapMargin = 8;
inline constexpr int kMinMapSide = 120;
MapSquare MapSquareIn(int viewWidth, int viewHeight);

// Where the landscape lies in the scene: the dummy cube's scale, the
// renderer's own Scale and the map's size and cyclic edge.
struct MapFrame {
  platform::TGLCoordinates CubeScale{1, 1, 1};
  platform::TGLCoordinates RendererScale{1, 1, 1};
  std::int32_t MapSize = 0;
  bool Cyclic = false;
};

// The camera on the map picture: its position (for a cyclic landscape taken
// modulo the period, so always within 0 .. 1) and the direction it looks in
// on the picture, an angle in radians from the +u axis towards +v (downwards
// on the screen). A camera looking straight down keeps the angle of its up
// vector instead. Expects frame.MapSize > 0.
struct MapMarker {
  double U = 0, V = 0;
  double Heading = 0;
};
MapMarker MarkerOf(const platform::TGLCamera& camera, const MapFrame& frame);

// The scene position over map picture fraction (u, v), at camera's height:
// for a cyclic landscape in the period the camera is in now, so that it moves
// the shortest way on the map it sees. Expects frame.MapSize > 0.
platform::TVector3f ScenePositionAt(double u, double v, const platform::TGLCamera& camera, const MapFrame& frame);

// The camera's field of view across a view of width x height pixels, in radians.
double HorizontalFieldOfView(const platform::TGLCamera& camera, int viewWidth, int viewHeight);

}  // namespace app
