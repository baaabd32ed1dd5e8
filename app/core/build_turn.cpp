#include "app/core/build_turn.h"

#include <chrono>
#include <condition_variable>

#include "app/core/cancellation.h"

namespace app {
namespace {

// How often a waiting worker looks at its cancel request.
constexpr std::chrono::milliseconds kCancelLookInterval{5};

// The turn is a flag under a mutex rather than a held mutex: the waits for
// it are plain condition waits, which every tool (ThreadSanitizer included)
// follows, and the mutex is held only for a moment.
struct Turn {
  std::mutex mutex;
  std::condition_variable freed;
  bool held = false;
};

Turn& TheTurn() {
  static Turn turn;
  return turn;
}

}  // namespace

BuildTurn::BuildTurn() {
  Turn& t = TheTurn();
  std::unique_lock lock(t.mutex);
  t.freed.wait(lock, [&] { return !t.held; });
  t.held = true;
}

BuildTurn::BuildTurn(const std::atomic<bool>& cancel) {
  Turn& t = TheTurn();
  std::unique_lock lock(t.mutex);
  while (t.held) {
    if (cancel.load(std::memory_order_relaxed)) throw OperationCancelled();
    t.freed.wait_for(lock, kCancelLookInterval);
  }
  t.held = true;
}

BuildTurn::~BuildTurn() {
  Turn& t = TheTurn();
  {
    std::lock_guard lock(t.mutex);
    t.held = false;
  }
  t.freed.notify_all();
}

}  // namespace app
