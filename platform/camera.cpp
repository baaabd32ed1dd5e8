/*
 * Moves and rotates the camera about its own axes, with the arithmetic in double precision. Turn
 * spins only the viewing direction about the up vector, while Pitch spins both direction and up
 * about the right vector (direction x up). Each rotated vector is normalized again, so repeated
 * turns keep unit length.
 */
#include "platform/camera.h"

#include <cmath>

namespace platform {
namespace {

TVector3f Cross(const TVector3f& a, const TVector3f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TVector3f Normalized(const TVector3f& v) {
  const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  // A zero vector comes back unchanged instead of being divided by zero.
  if (len == 0) return v;
  return {float(v.x / len), float(v.y / len), float(v.z / len)};
}

// Rotates v about the unit axis by angle radians (Rodrigues).
TVector3f Rotate(const TVector3f& v, const TVector3f& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dot = double(axis.x) * v.x + double(axis.y) * v.y + double(axis.z) * v.z;
  const TVector3f k = Cross(axis, v);
  // v cos a + (axis x v) sin a + axis (axis . v)(1 - cos a). For example, Turn(90) from direction
  // (0, 0, -1) with up (0, 1, 0) rotates by -90 degrees and gives (1, 0, 0), which is Right().
  return {float(v.x * c + k.x * s + axis.x * dot * (1 - c)), float(v.y * c + k.y * s + axis.y * dot * (1 - c)),
          float(v.z * c + k.z * s + axis.z * dot * (1 - c))};
}

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

}  // namespace

void TGLCamera::Move(float distance) {
  Position.x += distance * Direction.x;
  Position.y += distance * Direction.y;
  Position.z += distance * Direction.z;
}

TVector3f TGLCamera::Right() const { return Cross(Direction, Up); }

void TGLCamera::Turn(float degrees) {
  // Turning right about the up vector is a negative rotation by the right-hand rule.
  const TVector3f axis = Normalized(Up);
  Direction = Normalized(Rotate(Direction, axis, -degrees * kRadiansPerDegree));
}

void TGLCamera::Pitch(float degrees) {
  const TVector3f axis = Normalized(Right());
  Direction = Normalized(Rotate(Direction, axis, degrees * kRadiansPerDegree));
  Up = Normalized(Rotate(Up, axis, degrees * kRadiansPerDegree));
}

}  // namespace platform
