#include "app/core/build_turn.h"

#include <chrono>

#include "app/core/cancellation.h"

namespace app {
namespace {

// How often a waiting worker looks at its cancel request.
constexpr std::chrono::milliseconds kCancelLookInterval{5};

std::timed_mutex& Turn() {
  static std::timed_mutex turn;
  return turn;
}

}  // namespace

BuildTurn::BuildTurn() { Turn().lock(); }

BuildTurn::BuildTurn(const std::atomic<bool>& cancel) {
  while (!Turn().try_lock_for(kCancelLookInterval))
    if (cancel.load(std::memory_order_relaxed)) throw OperationCancelled();
}

BuildTurn::~BuildTurn() { Turn().unlock(); }

}  // namespace app
