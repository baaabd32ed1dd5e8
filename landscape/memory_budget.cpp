#include "landscape/memory_budget.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace landscape {
namespace {

// MemAvailable from /proc/meminfo, or physical memory when that is unreadable.
std::size_t AvailableBytes() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        std::fclose(f);
        return static_cast<std::size_t>(kb) * 1024u;
      }
    }
    std::fclose(f);
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
  return std::numeric_limits<std::size_t>::max();
}

}  // namespace

void EnsureAllocatable(std::size_t count, std::size_t elementSize) {
  if (elementSize != 0 && count > std::numeric_limits<std::size_t>::max() / elementSize) throw std::bad_alloc();
  const std::size_t bytes = count * elementSize;
  // Small maps never need the check (and must not pay for reading /proc).
  if (bytes < (std::size_t{64} << 20)) return;
  if (bytes > AvailableBytes()) throw std::bad_alloc();
}

}  // namespace landscape
