#pragma once
// A large file made of independent blocks (the lines of an OBJ file): both
// cores form blocks while the calling thread appends them to the file in
// order, so that the text is formed twice as fast and written meanwhile.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "export/atomic_file.h"
#include "landscape/both_cores.h"
#include "landscape/progress.h"

namespace exporting {

// Appends blocks 0 .. count - 1 to file in that order, block k being the
// bytes form(k, out) writes to out (room for blockBytes) and whose count it
// returns. form runs on the calling thread and a helper, so it must only read
// shared data; its result must not depend on the thread. The calling thread
// yields after each block it appends (the hook may throw to cancel); after a
// failed append the remaining blocks are skipped, the file keeping the reason.
template <typename Form>
void AppendBlocksInOrder(AtomicFile& file, std::size_t count, std::size_t blockBytes, Form form) {
  // Per core one block being formed and one waiting to be written.
  constexpr std::size_t kSlots = 4;
  struct Slot {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    bool ready = false;
  };
  std::vector<Slot> slots(kSlots);
  for (Slot& slot : slots) slot.bytes.reset(new char[blockBytes]);
  std::mutex mutex;
  std::condition_variable_any changed;
  std::size_t next = 0;     // the next block to form
  std::size_t written = 0;  // blocks appended
  bool abandoned = false;   // the file failed: form no more
  auto claimable = [&] { return !abandoned && next < count && next < written + kSlots; };
  // Forms the claimed block k, with the lock released meanwhile.
  auto formBlock = [&](std::unique_lock<std::mutex>& lock, std::size_t k) {
    Slot& slot = slots[k % kSlots];
    lock.unlock();
    const std::size_t size = form(k, slot.bytes.get());
    lock.lock();
    slot.size = size;
    slot.ready = true;
    changed.notify_all();
  };
  auto helper = [&](std::stop_token stop) {
    std::unique_lock lock(mutex);
    while (changed.wait(lock, stop, [&] { return claimable() || abandoned || next >= count; }) &&
           !stop.stop_requested() && claimable())
      formBlock(lock, next++);
  };
  auto caller = [&](std::stop_token stop) {
    std::unique_lock lock(mutex);
    while (written < count && !abandoned) {
      Slot& slot = slots[written % kSlots];
      if (!slot.ready) {
        if (claimable()) {
          formBlock(lock, next++);
        } else if (!changed.wait(lock, stop, [&] { return slot.ready; })) {
          return;
        }
        continue;
      }
      lock.unlock();
      const bool appended = file.Append(slot.bytes.get(), slot.size);
      lock.lock();
      slot.ready = false;
      ++written;
      abandoned = !appended;
      changed.notify_all();
      lock.unlock();
      landscape::YieldToUserInterface();
      lock.lock();
    }
  };
  if (landscape::SecondCoreAvailable() && count > 1) {
    landscape::ShareWithHelperThread(helper, caller);
  } else {
    caller({});
  }
}

}  // namespace exporting
