#pragma once
// A large output made of independent blocks (the lines of an OBJ file, the
// stripes of a PNG picture): both cores form blocks while the calling thread
// hands them on in order, so that they are formed twice as fast and written
// meanwhile.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <vector>

#include "landscape/both_cores.h"
#include "landscape/progress.h"

namespace exporting {

// Who forms the blocks: both cores, the calling thread yielding after each
// block it hands on (the hook may throw to cancel); or the calling thread
// alone without yielding, for work already running on a helper thread.
enum class BlockSharing { BothCores, ThisThreadOnly };

// Forms blocks 0 .. count - 1 and hands each to consume(block) on the calling
// thread, in that order. Each thread forming blocks first makes its own former
// with makeFormer() (so that scratch memory is per thread), then calls
// former(k, block) to form block k in block, a Block that is reused: it holds
// whatever an earlier block left in it. Formers run on two threads at once, so
// they must only read shared data, and a block must not depend on the thread
// forming it. consume returns false to stop early: the remaining blocks are
// skipped.
template <typename Block, typename MakeFormer, typename Consume>
void FormBlocksInOrder(std::size_t count, MakeFormer makeFormer, Consume consume,
                       BlockSharing sharing = BlockSharing::BothCores) {
  if (sharing == BlockSharing::ThisThreadOnly || !landscape::SecondCoreAvailable() || count < 2) {
    auto former = makeFormer();
    Block block;
    for (std::size_t k = 0; k < count; ++k) {
      former(k, block);
      if (!consume(block)) return;
      if (sharing == BlockSharing::BothCores) landscape::YieldToUserInterface();
    }
    return;
  }
  // Per core one block being formed and one waiting to be handed on.
  constexpr std::size_t kSlots = 4;
  struct Slot {
    Block block;
    bool ready = false;
  };
  std::vector<Slot> ring(kSlots);  // not "slots", which Qt defines as a macro
  std::mutex mutex;
  std::condition_variable_any changed;
  std::size_t next = 0;      // the next block to form
  std::size_t consumed = 0;  // blocks handed on
  bool stopped = false;      // consume said stop: form no more
  auto claimable = [&] { return !stopped && next < count && next < consumed + kSlots; };
  // Forms the claimed block k, with the lock released meanwhile.
  auto formBlock = [&](auto& former, std::unique_lock<std::mutex>& lock, std::size_t k) {
    Slot& slot = ring[k % kSlots];
    lock.unlock();
    former(k, slot.block);
    lock.lock();
    slot.ready = true;
    changed.notify_all();
  };
  auto helper = [&](std::stop_token stop) {
    auto former = makeFormer();
    std::unique_lock lock(mutex);
    while (changed.wait(lock, stop, [&] { return claimable() || stopped || next >= count; }) &&
           !stop.stop_requested() && claimable())
      formBlock(former, lock, next++);
  };
  auto caller = [&](std::stop_token stop) {
    auto former = makeFormer();
    std::unique_lock lock(mutex);
    while (consumed < count && !stopped) {
      Slot& slot = ring[consumed % kSlots];
      if (!slot.ready) {
        if (claimable()) {
          formBlock(former, lock, next++);
        } else if (!changed.wait(lock, stop, [&] { return slot.ready; })) {
          return;
        }
        continue;
      }
      lock.unlock();
      const bool more = consume(slot.block);
      lock.lock();
      slot.ready = false;
      ++consumed;
      stopped = !more;
      changed.notify_all();
      lock.unlock();
      landscape::YieldToUserInterface();
      lock.lock();
    }
  };
  landscape::ShareWithHelperThread(helper, caller);
}

}  // namespace exporting
