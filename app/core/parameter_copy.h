#pragma once
// The copy of the parameter panel's settings into a new landscape, shared by
// the window's "Apply", orvanta-gen, the tests and the benchmarks, so that equal
// settings give identical landscapes.
#include "app/core/land_cover_classes.h"
#include "app/core/panel_controls.h"
#include "landscape/rzGLRandomHDS.h"

namespace app {

// Sets the new landscape's parameters and the program-wide land-cover
// thresholds from the settings. The order is fixed: the sea level reads the
// amplitude and the cyclic switch, the transparency reads the sea level, the
// beach and snow thresholds read the beach height and amplitude. Arithmetic is
// extended; each result is stored in its target's width. The landscape must
// already be linked to its renderer, so that setting the depth tiles the
// renderer. The "Flashy" and "Realistic" schemes are bound to classes (may be
// null), in which they record each texel's splat layer. The scheme is chosen
// only with land cover on; with it off the caller installs the default scheme
// and the "Default" material itself.
void CopyParameters(const PanelSettings& settings, landscape::tGLFractalHDS& landscape, LandCoverClassMap* classes);

// The landscape's TextureScale for a texture-scale position: 2 to the power of
// the position, 1 ... 16 texels per map cell along each side.
std::int32_t TextureScaleAt(int position);

// The stream power law's K for a "River erosion" position: 0 (off) at 0, then
// kRiverErodibilityAtOne growing by a factor of sqrt 2 per position.
inline constexpr long double kRiverErodibilityAtOne = 0.015L;
float RiverErodibilityAt(int position);
// The river erosion's time steps for an "Erosion age" position.
std::int32_t RiverErosionStepsAt(int age);
// The share of the map's points that must drain through a texel for it to
// show a river, for a "River size" position: 10^(-1.5 - 0.2 x position),
// 3 % at 0 down to 0.03 % at 10.
float RiverSourceShareAt(int position);
// The slope limit's talus angle in degrees for a "Slope limit" position:
// 0 (off) at 0, else 60 - 4 x position, 56 degrees at 1 down to 20 at 10.
float TalusAngleAt(int position);

}  // namespace app
