#include "landscape/progress.h"

namespace landscape {

YieldHook CurrentYieldHook = nullptr;

}  // namespace landscape
