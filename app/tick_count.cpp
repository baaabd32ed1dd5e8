/*
 * Derives a wrapping 32-bit millisecond count from the steady clock, which never runs backwards.
 */
#include "app/tick_count.h"

#include <chrono>

namespace app {

std::uint32_t GetTickCount() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}

}  // namespace app
