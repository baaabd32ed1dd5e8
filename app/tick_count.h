#pragma once
// Stand-in for the platform's millisecond tick count.
#include <cstdint>

namespace app {

// Milliseconds since an arbitrary start, wrapping around modulo 2^32 like the
// platform's counter; differences of two readings are taken modulo 2^32.
std::uint32_t GetTickCount();

}  // namespace app
