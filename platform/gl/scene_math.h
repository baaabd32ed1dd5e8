#pragma once
// Double-precision vectors and 4 x 4 matrices for the viewer's camera set-up,
// culling and level of detail. Matrices are column-major, as OpenGL reads them.
#include <array>
#include <cmath>

namespace platform::gl {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(const Vec3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// a scaled to unit length; a zero vector stays zero.
inline Vec3 Normalized(const Vec3& a) {
  const double l = Length(a);
  return l > 0 ? a * (1.0 / l) : a;
}

// m[column * 4 + row].
struct Mat4 {
  std::array<double, 16> m{};
  static Mat4 Identity();
  double& At(int row, int column) { return m[column * 4 + row]; }
  double At(int row, int column) const { return m[column * 4 + row]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b);

// Eye at position looking along direction with the given up vector (need not be
// exactly perpendicular to direction); right-handed, the eye looks along -Z.
Mat4 LookAlong(const Vec3& position, const Vec3& direction, const Vec3& up);
// OpenGL perspective projection with the half angles of the view's width and
// height, near and far clipping distances.
Mat4 Perspective(double halfAngleX, double halfAngleY, double nearPlane, double farPlane);
// Scales each axis, then translates.
Mat4 ScaleTranslate(const Vec3& scale, const Vec3& translation);

// A plane n . p + d >= 0 on its inner side; n has unit length.
struct Plane {
  Vec3 n;
  double d = 0;
};

// The six clipping planes of a view-projection matrix (left, right, bottom, top,
// near, far), expressed in the space the matrix maps from.
std::array<Plane, 6> FrustumPlanes(const Mat4& viewProjection);

// An axis-aligned box.
struct Box {
  Vec3 lo, hi;
};

// Distance from p to the nearest point of the box (0 inside).
double DistanceToBox(const Vec3& p, const Box& box);
// Distance from p to the box across the scene's x and z only, combined with a
// fixed vertical gap: sqrt(dx^2 + dz^2 + gap^2).
double DistanceAcross(const Vec3& p, const Box& box, double gap);
// Where a box lies against a frustum.
enum class Overlap { Outside, Partly, Inside };
Overlap BoxInFrustum(const Box& box, const std::array<Plane, 6>& planes);

}  // namespace platform::gl
