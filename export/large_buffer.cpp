/*
 * Advises the kernel to back a block with 2 MB pages, over just the whole 2 MB pages inside it.
 */
#include "export/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace exporting {

void AdviseLargePages(const void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // A block 1 MB past a 2 MB boundary and 5 MB long gets advice over 4 MB.
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
  if (data && bytes >= kLargePage && end > first)
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data, (void)bytes;
#endif
}

}  // namespace exporting
