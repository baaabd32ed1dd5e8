#include "landscape/progress.h"

namespace landscape {

thread_local constinit YieldHook CurrentYieldHook = nullptr;

}  // namespace landscape
