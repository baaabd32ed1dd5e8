/*
 * Keeps the first termination signal in one atomic: the handler calls RequestInterruption, whose
 * compare-exchange from 0 keeps any signal recorded earlier, and InterruptionSignal reads it from
 * any thread.
 */
#include "landscape/interruption.h"

#include <signal.h>

#include <atomic>

namespace landscape {
namespace {

std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

void OnTerminationSignal(int signal) { RequestInterruption(signal); }

}  // namespace

void RequestInterruption(int signal) noexcept {
  int none = 0;
  // Fails and changes nothing when a signal is already recorded, so the first stays.
  gSignal.compare_exchange_strong(none, signal);
}

int InterruptionSignal() noexcept { return gSignal.load(); }

void InterruptOnTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: the writers look at the flag themselves.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace landscape
