/*
 * Implements the column-major matrix helpers and the culling geometry declared in the header.
 * Camera and projection matrices are built here and multiplied into a view-projection.
 * FrustumPlanes turns that product into six normalised planes, which BoxInFrustum tests boxes
 * against. DistanceToBox and DistanceAcross measure from a point to a box, either fully in 3D or
 * over x and z with a fixed vertical gap.
 */
#include "platform/gl/scene_math.h"

#include <algorithm>

namespace platform::gl {

Mat4 Mat4::Identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.At(i, i) = 1;
  return r;
}

// Entry (row, c) is the dot product of a's row with b's column, so a * b applies b to a vector
// first and then a.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.At(row, k) * b.At(k, c);
      r.At(row, c) = s;
    }
  return r;
}

Mat4 LookAlong(const Vec3& position, const Vec3& direction, const Vec3& up) {
  const Vec3 f = Normalized(direction);
  Vec3 s = Normalized(Cross(f, up));
  // The cross product of parallel vectors is zero, and Normalized leaves it zero, which is what
  // this test catches. The fallback axis is +Y unless f is nearly vertical (|f.y| >= 0.9), in
  // which case +X is used.
  if (Length(s) == 0) {
    // Up parallel to the direction: any perpendicular will do.
    s = Normalized(Cross(f, std::abs(f.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
  }
  const Vec3 u = Cross(s, f);
  Mat4 r = Mat4::Identity();
  r.At(0, 0) = s.x, r.At(0, 1) = s.y, r.At(0, 2) = s.z;
  r.At(1, 0) = u.x, r.At(1, 1) = u.y, r.At(1, 2) = u.z;
  // The rows are the camera's right, up and backward axes, so the eye looks along -Z. The
  // translation column is the eye position expressed in those axes and negated; the f entry is
  // positive because its row holds -f.
  r.At(2, 0) = -f.x, r.At(2, 1) = -f.y, r.At(2, 2) = -f.z;
  r.At(0, 3) = -Dot(s, position);
  r.At(1, 3) = -Dot(u, position);
  r.At(2, 3) = Dot(f, position);
  return r;
}

Mat4 Perspective(double halfAngleX, double halfAngleY, double nearPlane, double farPlane) {
  Mat4 r;
  r.At(0, 0) = 1.0 / std::tan(halfAngleX);
  r.At(1, 1) = 1.0 / std::tan(halfAngleY);
  // Together with w = -z (set below), this maps view depth -near to -1 and -far to +1 after the
  // perspective divide.
  r.At(2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  r.At(2, 3) = -2.0 * farPlane * nearPlane / (farPlane - nearPlane);
  r.At(3, 2) = -1;
  return r;
}

Mat4 ScaleTranslate(const Vec3& scale, const Vec3& translation) {
  Mat4 r = Mat4::Identity();
  r.At(0, 0) = scale.x;
  r.At(1, 1) = scale.y;
  r.At(2, 2) = scale.z;
  r.At(0, 3) = translation.x;
  r.At(1, 3) = translation.y;
  r.At(2, 3) = translation.z;
  return r;
}

// Planes come out in the header's order: rows 0, 1 and 2, each taken with + and then -, give left,
// right, bottom, top, near and far. Dividing n and d by |n| makes n . p + d a true distance. A row
// whose normal has zero length is left unscaled.
std::array<Plane, 6> FrustumPlanes(const Mat4& vp) {
  // Gribb and Hartmann: each plane is the fourth row plus or minus another row.
  std::array<Plane, 6> planes;
  const int rows[6] = {0, 0, 1, 1, 2, 2};
  const double signs[6] = {1, -1, 1, -1, 1, -1};
  for (int i = 0; i < 6; ++i) {
    const int r = rows[i];
    const double s = signs[i];
    Vec3 n{vp.At(3, 0) + s * vp.At(r, 0), vp.At(3, 1) + s * vp.At(r, 1), vp.At(3, 2) + s * vp.At(r, 2)};
    double d = vp.At(3, 3) + s * vp.At(r, 3);
    const double l = Length(n);
    if (l > 0) {
      n = n * (1.0 / l);
      d /= l;
    }
    planes[i] = {n, d};
  }
  return planes;
}

double DistanceToBox(const Vec3& p, const Box& box) {
  // Each axis takes whichever outside gap is positive, or 0 when p lies between lo and hi; for
  // example, lo.x = 0, hi.x = 10 and p.x = 13 give dx = 3.
  const double dx = std::max({box.lo.x - p.x, 0.0, p.x - box.hi.x});
  const double dy = std::max({box.lo.y - p.y, 0.0, p.y - box.hi.y});
  const double dz = std::max({box.lo.z - p.z, 0.0, p.z - box.hi.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double DistanceAcross(const Vec3& p, const Box& box, double gap) {
  const double dx = std::max({box.lo.x - p.x, 0.0, p.x - box.hi.x});
  const double dz = std::max({box.lo.z - p.z, 0.0, p.z - box.hi.z});
  // The y axis is ignored and replaced by gap; for example, dx = 3, dz = 4 and gap 12 give sqrt(9
  // + 16 + 144) = 13.
  return std::sqrt(dx * dx + dz * dz + gap * gap);
}

Overlap BoxInFrustum(const Box& box, const std::array<Plane, 6>& planes) {
  Overlap result = Overlap::Inside;
  for (const Plane& p : planes) {
    // The box corner farthest along the normal, and the nearest.
    const Vec3 far{p.n.x >= 0 ? box.hi.x : box.lo.x, p.n.y >= 0 ? box.hi.y : box.lo.y,
                   p.n.z >= 0 ? box.hi.z : box.lo.z};
    const Vec3 near{p.n.x >= 0 ? box.lo.x : box.hi.x, p.n.y >= 0 ? box.lo.y : box.hi.y,
                    p.n.z >= 0 ? box.lo.z : box.hi.z};
    // If even the farthest corner is behind a plane, the whole box is behind it, so the box is
    // Outside at once. A nearest corner behind the plane only means the box straddles it.
    if (Dot(p.n, far) + p.d < 0) return Overlap::Outside;
    if (Dot(p.n, near) + p.d < 0) result = Overlap::Partly;
  }
  return result;
}

}  // namespace platform::gl
