/*
 * Holds the program-wide generator state and its seeding; each thread's draws advance RandSeed
 * until a DrawFromState points them elsewhere.
 */
#include "landscape/random_generator.h"

namespace landscape {

std::uint32_t RandSeed = 0;
[[gnu::tls_model("initial-exec")]] thread_local constinit std::uint32_t* ActiveRandomState = &RandSeed;

void SeedRandom(std::int32_t seed) {
  RandSeed = static_cast<std::uint32_t>(seed);
  for (int i = 0; i < 50; ++i) Random();
}

}  // namespace landscape
