#include "app/core/cancellation.h"

#include <atomic>

namespace app {
namespace {

// Set from the user-interface thread, read on the thread that yields (the
// same one in the window; atomic so that a helper may ask, too).
std::atomic<bool> gSpanOpen{false};
std::atomic<bool> gRequested{false};

}  // namespace

CancellableSpan::CancellableSpan() {
  gRequested = false;
  gSpanOpen = true;
}

CancellableSpan::~CancellableSpan() {
  gSpanOpen = false;
  gRequested = false;
}

void RequestCancel() {
  if (gSpanOpen) gRequested = true;
}

bool CancelRequested() { return gRequested; }

void ThrowIfCancelRequested() {
  if (gRequested) throw OperationCancelled();
}

}  // namespace app
