#pragma once
// Refuses allocations that the machine cannot hold, before they are attempted:
// a map that would need more than the memory still available fails cleanly with
// std::bad_alloc instead of being killed by the system while its pages are touched.
#include <cstddef>

namespace landscape {

// Throws std::bad_alloc when count x elementSize bytes overflow or exceed the
// memory the system reports as available.
void EnsureAllocatable(std::size_t count, std::size_t elementSize);

}  // namespace landscape
