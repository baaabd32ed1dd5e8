#pragma once
// The scene camera: a position, a viewing direction and an up vector, with the
// focal length and depth of view the viewer projects with. Move, turn and pitch
// act on the camera's own axes.
#include "platform/vector_geometry.h"

namespace platform {

struct TVector3f {
  float x = 0, y = 0, z = 0;
};

class TGLCamera {
 public:
  TVector3f Position{0, 0, 0};
  TVector3f Direction{0, 0, -1};  // unit viewing direction; looks along -Z at start
  TVector3f Up{0, 1, 0};          // unit up vector; +Y at start
  float FocalLength = 50;
  float DepthOfView = 1200;  // the far plane

  // position := position + distance x viewing direction.
  void Move(float distance);
  // Rotates direction and up about the up vector; a positive angle (degrees)
  // turns the view towards the camera's right (direction x up).
  void Turn(float degrees);
  // Rotates direction and up about the right vector; a positive angle (degrees)
  // tilts the view upwards.
  void Pitch(float degrees);
  // direction x up.
  TVector3f Right() const;
};

}  // namespace platform
