#pragma once
// Results that the landscape defines at extended precision, rounded to a single,
// computed fast in double precision where that provably gives the same single.
//
// A double approximation d of a value x rounds to the same single as x unless a
// point halfway between two neighbouring singles lies between them (or d sits
// on one). So when d is further from every such midpoint than its own error,
// (float)d is the answer; otherwise the caller computes the value literally at
// extended precision. The fallback is rare: about margin / 2^28 of all values.
#include <bit>
#include <cstdint>

namespace landscape {

// True when d lies within margin double ulps of a midpoint between two
// neighbouring singles, or outside the range of normal singles (where the
// grid of singles thins out); 0 is never near one.
inline bool NearSingleMidpoint(double d, std::uint64_t margin) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t exponent = (bits >> 52) & 0x7FF;
  if (exponent < 1023 - 126 || exponent > 1023 + 127) return (bits << 1) != 0;
  const std::uint64_t low = bits & 0x1FFFFFFF;  // the bits a single does not keep
  const std::uint64_t distance = low > 0x10000000 ? low - 0x10000000 : 0x10000000 - low;
  return distance <= margin;
}

}  // namespace landscape
