// Normals and the light map.
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::ComputeNormals() {}
void tGLCustomRandomHDS::ComputeLightMap() {}
void tGLCustomRandomHDS::ResetLightMap() {}

}  // namespace landscape
