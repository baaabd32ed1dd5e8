#pragma once
// The camera's lens and the viewer's projection. The lens is modelled on a
// 35 mm still camera: the film's 36 mm side spans the wider side of the view, so
// a focal length of 50 gives the familiar 40 degree "normal" view across it,
// 20 a wide angle of 84 degrees and 100 a 20 degree telephoto view. The far
// clipping plane stands at the camera's depth of view.
#include "platform/camera.h"
#include "platform/gl/scene_math.h"

namespace platform::gl {

struct ViewSetup {
  Vec3 eye;  // camera position in the scene
  Mat4 view;
  Mat4 projection;
  double halfAngleX = 0, halfAngleY = 0;  // half the field of view across and up
  double nearPlane = 0, farPlane = 0;
  // Pixels per unit of tan(angle) off the view axis: a length l at distance d
  // covers about l / d x pixelsPerRadian pixels.
  double pixelsPerRadian = 0;
  // Distance from the eye to the far plane's corners: nothing farther is seen.
  double visibleRadius = 0;
};

// Half the field of view across the wider side of the view for a focal length
// in millimetres (values below 1 count as 1).
double HalfAngleOfWiderSide(float focalLength);

// The projection of camera onto a view of width x height pixels (each at least 1).
ViewSetup MakeViewSetup(const TGLCamera& camera, int width, int height);

}  // namespace platform::gl
