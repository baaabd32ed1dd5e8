#pragma once
// Vector and colour types of the 3D platform, with the little arithmetic the
// landscape and the renderer need. All components are singles.

namespace platform {

// Four singles; y is up in the landscape's shading frame.
struct TVector4f {
  float x = 0, y = 0, z = 0, w = 0;
};

// Four singles, meant to lie in 0..1.
struct TColorVector {
  float red = 0, green = 0, blue = 0, alpha = 0;
};

// Three scale factors of a scene object (the renderer's Scale, a dummy cube's scale).
struct TGLCoordinates {
  float x = 1, y = 1, z = 1;
};

inline TVector4f VectorMake(float x, float y, float z, float w = 0) { return {x, y, z, w}; }
inline TVector4f VectorAdd(const TVector4f& a, const TVector4f& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline TVector4f VectorScale(const TVector4f& v, float f) { return {v.x * f, v.y * f, v.z * f, v.w * f}; }
inline TVector4f VectorNegate(const TVector4f& v) { return {-v.x, -v.y, -v.z, -v.w}; }
// Dot product of x, y, z: the three products and their sum, added left to
// right, at extended precision, rounded to a single once. (Rounding each
// partial result instead moves about a quarter of all light values by a unit
// in the last place.)
inline float VectorDotProduct(const TVector4f& a, const TVector4f& b) {
  const long double sum = static_cast<long double>(a.x) * b.x + static_cast<long double>(a.y) * b.y +
                          static_cast<long double>(a.z) * b.z;
  return static_cast<float>(sum);
}
// Cross product of x, y, z; w is 0.
inline TVector4f VectorCrossProduct(const TVector4f& a, const TVector4f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// x, y, z divided by their Euclidean length, w set to 0. The length is taken at
// extended precision and each quotient rounded to a single.
TVector4f VectorNormalizeXYZ(const TVector4f& v);

}  // namespace platform
