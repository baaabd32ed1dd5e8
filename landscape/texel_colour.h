#pragma once
// The small colour operations of texture creation: lighting a land-cover colour,
// packing it into a 24-bit pixel and averaging two pixels along a tile edge.
#include <xmmintrin.h>

#include <cstdint>

#include "landscape/colour.h"
#include "platform/vector_geometry.h"

namespace landscape {

// cover x (lightColor x light + cover x ambient) in single precision, in the
// order light colour x light, x cover, + cover x ambient; red, green and blue
// above 1 become 1 (no lower bound). Alpha is carried along unchecked.
inline TColorVector LightTexel(TColorVector cover, platform::TVector4f lightColor, float light, float ambient) {
  TColorVector l{lightColor.x * light, lightColor.y * light, lightColor.z * light, lightColor.w * light};
  l = {l.red * cover.red, l.green * cover.green, l.blue * cover.blue, l.alpha * cover.alpha};
  l = {l.red + cover.red * ambient, l.green + cover.green * ambient, l.blue + cover.blue * ambient,
       l.alpha + cover.alpha * ambient};
  if (l.red > 1.0f) l.red = 1.0f;
  if (l.green > 1.0f) l.green = 1.0f;
  if (l.blue > 1.0f) l.blue = 1.0f;
  return l;
}

// One channel: the low 8 bits of round(value x 255) (the product a single, the
// rounding to the nearest 32-bit integer with halves to even). Values whose
// rounded product lies outside the 32-bit range, and not-a-number, give 0 (the
// processor's "integer indefinite", 0x80000000, has a low byte of 0).
inline std::uint8_t PackChannel(float value) {
  return static_cast<std::uint8_t>(_mm_cvtss_si32(_mm_set_ss(value * 255.0f)) & 0xFF);
}

// Writes blue, green, red of colour into pixel[0..2]; alpha is dropped.
inline void PackTexel(const TColorVector& colour, std::uint8_t* pixel) {
  pixel[0] = PackChannel(colour.blue);
  pixel[1] = PackChannel(colour.green);
  pixel[2] = PackChannel(colour.red);
}

// The channel-wise mean of two 24-bit colours, each mean rounded down.
inline TColor24 AverageColor(TColor24 a, TColor24 b) {
  TColor24 result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned mean = (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2;
    result |= mean << shift;
  }
  return result;
}

}  // namespace landscape
