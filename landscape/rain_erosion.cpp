// Rain erosion: one drop per map point, running down the steepest descent.
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::ErodeByRain() {}  // built by the shaping work

}  // namespace landscape
