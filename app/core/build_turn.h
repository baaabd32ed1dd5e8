#pragma once
// One landscape build at a time in the whole program. A build reads and writes
// state that is program-wide: the generator (landscape::RandSeed) and the
// land-cover thresholds and texture images (land_cover_schemes.h). Every build
// holds the turn from before PrepareLandscape until BuildLandscape has
// returned, whichever thread it runs on, so the window's own build and the
// build worker's never run beside each other.
//
// The window's thread takes the turn only after it has cancelled the worker's
// builds, and it never waits for the worker while it holds the turn; the
// worker waits for the turn in a way its cancel ends. So neither side can
// wait for the other for ever.
#include <atomic>
#include <mutex>

namespace app {

class BuildTurn {
 public:
  // Waits until no other build holds the turn, then holds it.
  BuildTurn();
  // The same, but gives up and throws OperationCancelled (cancellation.h) once
  // cancel is set; looks at it every few milliseconds.
  explicit BuildTurn(const std::atomic<bool>& cancel);
  // Lets the next build have the turn.
  ~BuildTurn();
  BuildTurn(const BuildTurn&) = delete;
  BuildTurn& operator=(const BuildTurn&) = delete;
};

}  // namespace app
