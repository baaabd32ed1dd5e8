#include "app/land_cover_schemes.h"

namespace app {

LandCoverThresholds Thresholds;
TextureImages Images;

void LoadTextureImages(const std::string&) {}
void ReleaseTextureImages() {}

TColorVector FlashyLandCover(void*, tGLBaseRandomHDS*, int, int, double, TVector4f) { return {}; }
TColorVector SlopesLandCover(void*, tGLBaseRandomHDS*, int, int, double, TVector4f) { return {}; }
TColorVector RealisticLandCover(void*, tGLBaseRandomHDS*, int, int, double, TVector4f) { return {}; }

}  // namespace app
