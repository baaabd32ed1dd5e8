// Life erosion, sea erosion, terraces, sea level and cyclic edges.
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::ErodeByLife() {}
void tGLCustomRandomHDS::ErodeBySea() {}
void tGLCustomRandomHDS::MakeSteps() {}
void tGLCustomRandomHDS::LevelSea() {}
void tGLCustomRandomHDS::MatchCyclicEdges() {}

}  // namespace landscape
