#pragma once
// The copy of the parameter panel's settings into a new landscape, shared by
// the window's "Apply", orvanta-gen, the tests and the benchmarks, so that equal
// settings give identical landscapes.
#include "app/core/panel_controls.h"
#include "landscape/rzGLRandomHDS.h"

namespace app {

// Sets the new landscape's parameters and the program-wide land-cover
// thresholds from the settings. The order is fixed: the sea level reads the
// amplitude and the cyclic switch, the transparency reads the sea level, the
// beach and snow thresholds read the beach height and amplitude. Arithmetic is
// extended; each result is stored in its target's width. The landscape must
// already be linked to its renderer, so that setting the depth tiles the
// renderer. schemeObject is the object the window's schemes are bound to. The
// scheme is chosen only with land cover on; with it off the caller installs the
// default scheme and the "Default" material itself.
void CopyParameters(const PanelSettings& settings, landscape::tGLFractalHDS& landscape, void* schemeObject);

// The landscape's TextureScale for a texture-scale position: 2 to the power of
// the position, 1 ... 16 texels per map cell along each side.
std::int32_t TextureScaleAt(int position);

}  // namespace app
