#pragma once
// The program-wide pseudo-random generator: one 32-bit state, 0 at program start
// and never seeded from the clock. Each draw sets state := state * 134775813 + 1
// (mod 2^32) and yields state * 2^-32, a real in [0, 1). The order of draws is
// part of every result that uses it, so only the engine's fixed loops draw.
#include <cstdint>

namespace landscape {

extern std::uint32_t RandSeed;

// One draw's step: state := state * kRandMultiplier + kRandIncrement (mod 2^32).
inline constexpr std::uint32_t kRandMultiplier = 134775813u;
inline constexpr std::uint32_t kRandIncrement = 1u;

// One draw: a real in [0, 1), exact as a double.
inline double Random() {
  RandSeed = RandSeed * kRandMultiplier + kRandIncrement;
  return static_cast<double>(RandSeed) * (1.0 / 4294967296.0);
}

// state := seed, then 50 draws thrown away.
void SeedRandom(std::int32_t seed);

}  // namespace landscape
