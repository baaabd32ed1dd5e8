#pragma once
// 24-bit colours (red in the low byte) and their conversion to colour vectors.
#include "platform/bitmap24.h"
#include "platform/vector_geometry.h"

namespace landscape {

using platform::TColor24;
using platform::TColorVector;

// Each channel byte divided by 255, the quotient rounded to a single; alpha as given.
inline TColorVector ConvertColor24(TColor24 c, float alpha) {
  return {static_cast<float>((c & 0xFF) / 255.0L), static_cast<float>(((c >> 8) & 0xFF) / 255.0L),
          static_cast<float>(((c >> 16) & 0xFF) / 255.0L), alpha};
}

inline constexpr TColor24 MakeColor24(unsigned red, unsigned green, unsigned blue) {
  return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

}  // namespace landscape
