#pragma once
// Memory for the large arrays of a build (the maps, the tile textures), taken
// from the system directly and marked for huge pages where the system offers
// them. The first touch of fresh memory costs a page fault for each page, and
// with 4 kB pages the faults of a few hundred megabytes cost more than the
// steps that fill them; a 2 MB page takes one fault.
#include <cstddef>

namespace platform {

// Blocks from this size on come from the system, aligned to and advised for
// huge pages; smaller ones from the heap.
inline constexpr std::size_t kLargeBlockThreshold = std::size_t{2} << 20;

// Asks the system to back the whole huge pages within [data, data + bytes)
// by huge pages. Only useful before the memory is first touched; a hint that
// may be ignored, never a failure.
void AdviseHugePages(const void* data, std::size_t bytes) noexcept;

// An owned block of bytes that reads as zero when made. Move-only.
class LargeBlock {
 public:
  LargeBlock() = default;
  // bytes of zeroes; throws std::bad_alloc when the system refuses them.
  explicit LargeBlock(std::size_t bytes);
  ~LargeBlock() { Free(); }
  LargeBlock(LargeBlock&& other) noexcept : data_(other.data_), bytes_(other.bytes_), mapped_(other.mapped_) {
    other.data_ = nullptr;
    other.bytes_ = 0;
    other.mapped_ = 0;
  }
  LargeBlock& operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
      Free();
      data_ = other.data_;
      bytes_ = other.bytes_;
      mapped_ = other.mapped_;
      other.data_ = nullptr;
      other.bytes_ = 0;
      other.mapped_ = 0;
    }
    return *this;
  }
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  void* Data() const { return data_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  void Free() noexcept;

  void* data_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t mapped_ = 0;  // bytes mapped from the system; 0 for a heap block
};

}  // namespace platform
