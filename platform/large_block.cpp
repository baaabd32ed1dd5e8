/*
 * Hands out zeroed blocks: small ones come from calloc, large ones from an anonymous mapping
 * trimmed to a 2 MB boundary and advised for huge pages. mapped_ records which path was taken, so
 * Free gives the memory back the same way.
 */
#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

}  // namespace

void AdviseHugePages(const void* data, std::size_t bytes) noexcept {
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Rounds the start up and the end down to 2 MB, so only whole huge pages inside the range are
  // advised: 3 MB starting at 1 MB advises exactly 2 to 4 MB.
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (data && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

LargeBlock::LargeBlock(std::size_t bytes) {
  if (bytes == 0) return;
  if (bytes < kLargeBlockThreshold) {
    data_ = std::calloc(bytes, 1);
    if (!data_) throw std::bad_alloc();
    bytes_ = bytes;
    return;
  }
  // Keeps the page rounding and the added huge page of slack from wrapping size_t.
  if (bytes > SIZE_MAX - kHugePage - kPage) throw std::bad_alloc();
  const std::size_t length = (bytes + kPage - 1) / kPage * kPage;
  // Mapped with a huge page of slack, then trimmed to a huge-page boundary:
  // only whole aligned 2 MB ranges can be huge pages.
  const std::size_t padded = length + kHugePage;
  void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  // Unmaps the head before the boundary and the tail past the rounded length, leaving exactly
  // length bytes at aligned.
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + padded;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  data_ = reinterpret_cast<void*>(aligned);
  bytes_ = bytes;
  mapped_ = length;
  // Only advice: without huge pages the block works with small ones.
  AdviseHugePages(data_, mapped_);
}

void LargeBlock::Free() noexcept {
  if (!data_) return;
  if (mapped_) {
    munmap(data_, mapped_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  bytes_ = 0;
  mapped_ = 0;
}

}  // namespace platform
