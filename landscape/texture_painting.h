#pragma once
// The painting pass of texture creation: every texel of every tile coloured by
// the land-cover callback, lit by the light map and packed into its bitmap.
// Internal to texture creation.
#include <functional>
#include <memory>
#include <vector>

#include "landscape/rzGLRandomHDS.h"
#include "platform/bitmap24.h"

namespace landscape {

// Creates the n x n tile bitmaps of side x side pixels (tile (i, j) at
// tiles[i * n + j], tiles sized n * n by the caller) and paints them. The
// callback sees the texels in the fixed order: tile rows j, tile columns i,
// pixel rows, pixel columns, on the calling thread, each call preceded by one
// yield and followed by four; beforeTileRow(j) runs before the first texel of
// tile row j; the heights, lighting and packing may run on a second core
// meanwhile. A callback whose draws are known (tLandCoverDraws) is instead
// called for whole tiles on both cores, each tile from the generator state
// that painting in order would reach there, and the generator ends where the
// order would leave it; the calling thread then makes the same yields and
// reports each tile row once a tile of it has started. A failure of the
// callback ends the pass and is passed on; the bitmaps made so far stay in
// tiles.
void PaintTileTextures(tGLCustomRandomHDS& landscape, int n, int side,
                       std::vector<std::unique_ptr<platform::TBitmap24>>& tiles,
                       const std::function<void(int)>& beforeTileRow);

}  // namespace landscape
