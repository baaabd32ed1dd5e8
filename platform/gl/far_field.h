#pragma once
// The far field: one picture of the whole ground (one period of an endless
// one), made from the tiles' own looks, that the distant ground is drawn with.
// Far away a tile covers a handful of pixels, so hundreds of tile textures
// would each be bound for a few pixels; with the far field the distant ground
// is one bind, and its pieces need not be cut at tile borders.
//
// Texel (x, y) covers the grid steps [x, x + 1) / TexelsPerStep along u and
// [y, y + 1) / TexelsPerStep along v from the ground's corner (OriginU,
// OriginV); its colour is the mean of what the tile there shows on that square
// (the texels of the tile's texture whose centres lie in it, or the one under
// its centre when it holds none), painted as the drawer paints the tile.
#include <cstdint>
#include <vector>

#include "platform/far_field_size.h"
#include "platform/gl/terrain_field.h"
#include "platform/vector_geometry.h"

namespace platform::gl {

using platform::kFarFieldMostSide;
using platform::kFarFieldMostTexelsPerStep;

struct FarFieldLayout {
  int width = 0, height = 0;  // texels
  double texelsPerStep = 0;   // a power of two, with a whole number of texels per tile
  bool Empty() const { return width == 0 || height == 0; }
  bool operator==(const FarFieldLayout&) const = default;
};

// The finest layout of field's far field within mostSide texels a side; empty
// for an empty field, one with tiles that failed to load, or one too large for
// a texel per tile.
FarFieldLayout FarFieldLayoutOf(const TerrainField& field, int mostSide);

struct FarFieldImage {
  FarFieldLayout layout;
  // Rows from v = OriginV on, texels from u = OriginU on; red, green, blue.
  std::vector<std::uint8_t> rgb;
};

// The far field of field in layout (which FarFieldLayoutOf gave), tiles
// without a material painted in rendererEmission.
FarFieldImage MakeFarFieldImage(const TerrainField& field, const FarFieldLayout& layout,
                                const TColorVector& rendererEmission);

}  // namespace platform::gl
