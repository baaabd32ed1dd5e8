#pragma once
// The preview of a landscape: the same settings at a depth that builds in a
// few tens of milliseconds, for the seed gallery's pictures and the live
// preview of the window.
#include <algorithm>

#include "app/core/panel_controls.h"

namespace app {

// The deepest a preview is built.
inline constexpr int kPreviewDepth = 8;

// settings with the depth lowered to kPreviewDepth where it is deeper.
inline PanelSettings PreviewOf(PanelSettings settings) {
  settings.Depth = std::min(settings.Depth, kPreviewDepth);
  return settings;
}

}  // namespace app
