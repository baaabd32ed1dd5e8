/*
 * Makes each requested block on a helper thread, one at a time in the given order, writing one
 * byte per page so the system backs it before use. Take waits under the shared mutex until its
 * slot is marked ready. Once one block fails, through a refused allocation, bad_alloc or a stop
 * request, every later slot is marked ready with an empty block, so no Take waits forever.
 */
#include "landscape/fresh_blocks.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "landscape/memory_budget.h"

namespace landscape {
namespace {

constexpr std::size_t kPage = 4096;
// Pages touched between looks at the stop request.
constexpr std::size_t kPagesPerStopCheck = 512;

}  // namespace

FreshBlocks::FreshBlocks(std::vector<std::size_t> sizes) {
  for (std::size_t bytes : sizes) slots_.push_back(Slot{.Bytes = bytes});
  helper_ = std::jthread([this](const std::stop_token& stop) { Make(stop); });
}

FreshBlocks::~FreshBlocks() {
  helper_.request_stop();
  if (helper_.joinable()) helper_.join();
}

void FreshBlocks::Make(const std::stop_token& stop) {
  bool failed = false;
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    platform::LargeBlock block;
    if (!failed && !stop.stop_requested()) {
      try {
        EnsureAllocatable(slots_[s].Bytes, 1);
        block = platform::LargeBlock(slots_[s].Bytes);
        // A write makes the system give the page; a read would only map the
        // shared zero page. The bytes stay zero.
        auto* bytes = static_cast<volatile std::uint8_t*>(block.Data());
        // The stop request is checked once per 512 pages; a stop mid-block discards the partly
        // touched block.
        for (std::size_t at = 0; at < block.Bytes() && !failed; at += kPage * kPagesPerStopCheck) {
          if (stop.stop_requested()) failed = true;
          for (std::size_t p = at; p < std::min(block.Bytes(), at + kPage * kPagesPerStopCheck); p += kPage)
            bytes[p] = 0;
        }
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      if (failed) block = platform::LargeBlock();
    }
    // Every slot is marked ready and announced, even with an empty block, so that a waiting Take
    // wakes.
    std::lock_guard lock(mutex_);
    slots_[s].Block = std::move(block);
    slots_[s].Ready = true;
    ready_.notify_all();
  }
}

platform::LargeBlock FreshBlocks::Take(std::size_t bytes) {
  std::unique_lock lock(mutex_);
  for (Slot& slot : slots_) {
    if (slot.Taken || slot.Bytes != bytes) continue;
    // Waits only on the first matching slot not yet taken; the wait releases the lock so Make can
    // publish.
    ready_.wait(lock, [&] { return slot.Ready; });
    slot.Taken = true;
    return std::move(slot.Block);
  }
  return {};
}

}  // namespace landscape
