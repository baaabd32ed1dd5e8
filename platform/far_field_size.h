#pragma once
// How large the view's far field (one picture of the whole ground that the
// distant ground is drawn with) may grow. Shared by its drawing and by the
// memory estimate of a build shown in the view.

namespace platform {

// The far field's texels per grid step at most: as many as the tiles' own
// textures have at the default texture scale, so that on the default map it
// is their exact copy.
inline constexpr int kFarFieldMostTexelsPerStep = 4;
// Texels along the far field's longer side at most (and the graphics system's
// largest texture, if smaller): 256 MiB as a texture (a third more with its
// mipmaps), against the 1.4 GB that all tile textures of a depth-12 map take.
inline constexpr int kFarFieldMostSide = 8192;

}  // namespace platform
