/*
 * Normalizes x, y, z by a length taken at long double precision, rounding each quotient once.
 */
#include "platform/vector_geometry.h"

#include <cmath>

namespace platform {

TVector4f VectorNormalizeXYZ(const TVector4f& v) {
  const long double x = v.x, y = v.y, z = v.z;
  const long double length = std::sqrt(x * x + y * y + z * z);
  return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length), 0.0f};
}

}  // namespace platform
