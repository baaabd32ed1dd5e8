#pragma once
// Memory for the large maps of a build's later steps, made ready on the second
// core while the first is busy with a step that uses one core. The first touch
// of fresh memory costs the system a page fault and the zeroing of each page,
// which the steps that fill the normal map, the light map and the tile
// textures would otherwise pay on their own time.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/large_block.h"

namespace landscape {

class FreshBlocks {
 public:
  // Starts making zeroed, touched blocks of these sizes, in order, on a helper
  // thread. A block that the memory available cannot hold (EnsureAllocatable),
  // and every one after it, is not made.
  explicit FreshBlocks(std::vector<std::size_t> sizes);
  // Stops the helper between pages and frees the blocks not taken.
  ~FreshBlocks();
  FreshBlocks(const FreshBlocks&) = delete;
  FreshBlocks& operator=(const FreshBlocks&) = delete;

  // The first block not yet taken of exactly bytes, once the helper has made
  // it; an empty block when there is none or it could not be made.
  platform::LargeBlock Take(std::size_t bytes);

 private:
  struct Slot {
    std::size_t Bytes = 0;
    platform::LargeBlock Block{};
    bool Ready = false;  // made, or given up
    bool Taken = false;
  };
  void Make(const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Slot> slots_;
  std::jthread helper_;
};

}  // namespace landscape
