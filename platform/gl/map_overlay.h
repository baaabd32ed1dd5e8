#pragma once
// The overview map drawn over the 3D view: a picture of the whole landscape in
// a square of the view, the camera on it as a dot, and the camera's field of
// view as a wedge from the dot. The window says what to show; the scene
// renderer draws it after the ground (map_overlay_drawer.h).
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gl {

struct MapOverlay {
  bool Visible = false;
  // The picture, rows top to bottom, red, green, blue bytes a pixel; none
  // (nothing is drawn) while Rgb is empty. Version changes with every new
  // picture, so the drawer knows when to take it anew.
  int PictureWidth = 0, PictureHeight = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> Rgb;
  std::uint64_t Version = 0;
  // The square, in the view's pixels from its top-left corner, and the
  // framebuffer pixels per view pixel.
  int Left = 0, Top = 0, Side = 0;
  double PixelRatio = 1;
  // The camera on the picture: its position as fractions of the square's side
  // (u rightwards, v downwards), the direction it looks in (radians from +u
  // towards +v) and its field of view across (radians).
  double MarkerU = 0, MarkerV = 0, Heading = 0, FieldOfView = 0;

  bool HasPicture() const { return Rgb && !Rgb->empty() && PictureWidth > 0 && PictureHeight > 0; }
  bool Shown() const { return Visible && HasPicture() && Side > 0; }
};

}  // namespace platform::gl
