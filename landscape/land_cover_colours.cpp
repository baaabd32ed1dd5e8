// The "Basic" land cover and the jittered colours the schemes share.
#include "landscape/land_cover_colours.h"
#include "landscape/random_generator.h"
#include "landscape/rzGLRandomHDS.h"

namespace landscape {

TColorVector JitteredColor(TColor24 colour, float range) {
  TColorVector c = ConvertColor24(colour, 1.0f);
  // Exactly one draw per call, so each call advances the shared generator once; the draw times
  // range is added equally to every component, alpha included.
  const long double r = Random();
  const float offset = static_cast<float>(r * range);
  c.red = c.red + offset;
  c.green = c.green + offset;
  c.blue = c.blue + offset;
  c.alpha = c.alpha + offset;
  return c;
}

TColorVector JitteredSand(int, int) { return JitteredColor(MakeColor24(255, 216, 113), 0.05f); }
TColorVector JitteredWater(int, int) { return JitteredColor(MakeColor24(0, 0, 255), 0.05f); }
TColorVector JitteredGrass(int, int) { return JitteredColor(MakeColor24(0, 128, 0), 0.05f); }

TColorVector tGLBaseRandomHDS::DefaultLandCover(tGLBaseRandomHDS* /*sender*/, int x, int y, double z,
                                                TVector4f /*normal*/) {
  // Water when z is at most the sea level times 128: a sea level of 0.5 gives 64, so z = 64 is
  // water and z = 64.5 is grass.
  if (static_cast<long double>(SeaLevel()) * 128.0L >= z) return JitteredWater(x, y);
  return JitteredGrass(x, y);
}

}  // namespace landscape
