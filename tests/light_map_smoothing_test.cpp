// The light map's smoothing on maps made to reach its rare paths: texels whose
// sums land near a midpoint between singles or below the normal singles, and
// maps with values outside 0 .. 2^100. Every pass must give the bits of the
// literal transcription, on one core or two.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "landscape/light_map_smoothing.h"
#include "landscape/maps.h"
#include "shading_reference.h"

namespace {

// A value in 0 .. 1 that looks random from texel to texel.
float Scatter(int r, int c) {
  const std::uint32_t u = static_cast<std::uint32_t>(r), v = static_cast<std::uint32_t>(c);
  const std::uint32_t h = (u * 7919u + v * 104729u) * 2654435761u;
  return static_cast<float>(h >> 8) / 16777216.0f;
}

// Zero but for texels that make the running sum about 2^-30 where a diagonal
// term near 1 is added, the exact result 2^-53 above a midpoint between
// singles: a double holds the midpoint itself, which rounds to even, the other
// way. In a 130 x 130 map, rows 16 .. 112: in the first column the first,
// second and third diagonal sums of the texels 0, 4 and 6 mod 8, in the last
// column the third sums of the texels 0 mod 8.
float RoundingTwice(int r, int c) {
  constexpr float kSum = 0x1.b02e02p-30f, kTerm = 0x1.6a11a8p+0f;
  if (r < 16 || r > 112) return 0.0f;
  const int k = r % 8;
  switch (c) {
    case 0:  // the outer ring: sum and term of the first
      return k == 0 ? kSum : k == 1 ? kTerm : 0.0f;
    case 1:  // sum of the second
      return k == 5 ? kSum : 0.0f;
    case 2:  // term of the second, sum and term of the third
      return k == 5 ? kTerm : k == 6 ? kSum : 0.0f;
    case 129:  // the outer ring: sum and term of the third
      return k == 0 ? kSum : k == 7 ? kTerm : 0.0f;
    default:
      return 0.0f;
  }
}

struct Case {
  std::string name;
  int side;
  int passes;
  std::function<float(int r, int c)> value;
};

TEST(LightMapSmoothing, GivesTheLiteralPassesBitsForEveryKindOfValue) {
  const Case cases[] = {
      // Lit blocks of four texels and shadowed ones; 129 columns leave one
      // column over after the groups the smoothing takes together.
      {"light and shadow", 131, 3,
       [](int r, int c) { return Scatter(r / 4, c / 4) < 0.2f ? 0.0f : Scatter(r / 4, c / 4); }},
      {"sums that round twice", 130, 1, RoundingTwice},
      // Eighths: sums of a few bits that often lie on or near a midpoint.
      {"eighths", 200, 1, [](int r, int c) { return std::floor(Scatter(r, c) * 9) / 8; }},
      // Powers of two down to the smallest single, and zeros: sums below the
      // normal singles.
      {"fading", 140, 2,
       [](int r, int c) {
         const int k = static_cast<int>(Scatter(r, c) * 200);
         return k > 150 ? 0.0f : std::ldexp(1.0f, -k);
       }},
      // Negative and huge values: no value may be taken as ordinary.
      {"not ordinary", 130, 3,
       [](int r, int c) {
         const float v = Scatter(r, c);
         return v < 0.1f ? -v : v > 0.95f ? 1e30f : v;
       }},
      // Too small to share with a second core.
      {"small", 40, 2, [](int r, int c) { return std::floor(Scatter(r, c) * 9) / 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    landscape::tMapOfSingle map;
    map.Resize(c.side);
    bool ordinary = true;
    for (int r = 0; r < c.side; ++r)
      for (int k = 0; k < c.side; ++k) {
        map[r][k] = c.value(r, k);
        ordinary &= landscape::IsOrdinaryLightValue(map[r][k]);
      }
    EXPECT_EQ(ordinary, c.name != "not ordinary");
    landscape::tMapOfSingle literal = map;
    shading_reference::SmoothLightMap(literal, c.passes);
    landscape::SmoothLightMap(map.Data(), c.side, c.passes, ordinary, [](int) {}, [](std::int64_t) {});
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(c.side) * c.side;
    EXPECT_EQ(std::memcmp(map.Data(), literal.Data(), bytes), 0);
  }
}

}  // namespace
