// One lit land-cover texture per tile, handed to the material library.
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

void tGLCustomRandomHDS::CreateTextures() {}

}  // namespace landscape
