#pragma once
// The map picture: a built landscape seen from straight above, for the view's
// overview map, orvanta-gen --map and the seed gallery.
//
// The picture covers one period of the map, map positions 0 .. MapSize along
// both axes (the last point of a bounded map, which no tile texture covers,
// lies on its edge): image column u holds the first map index, image row v
// (row 0 at the top) the second, as every export lays them out. Each pixel
// averages what its square of the map holds, weighted by the area it covers:
// the lit tile textures with land cover on, otherwise the heights, which are
// then hill-shaded in grey.
#include <cstdint>
#include <vector>

#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"

namespace app {

// The side of the map picture the window shows and orvanta-gen writes unless told otherwise.
inline constexpr int kDefaultMapPictureSide = 512;
// The sides a map picture may have.
inline constexpr int kMinMapPictureSide = 16;
inline constexpr int kMaxMapPictureSide = 8192;

struct MapPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;  // rows top to bottom, red, green, blue a pixel
};

// The map picture of a built landscape, side x side pixels.
// With land cover on, pixel (u, v) is the mean colour of the tile texels it
// covers, each texel weighted by the part of it inside the pixel; the means
// are exact and rounded to the nearest byte, halves to even. With land cover
// off it is grey: the heights averaged over each pixel in the same way, lit
// as hills are on a map, from the top-left (north-west) at 45 degrees, with
// the height scale of the 3D view (slopes as steep as the view shows them);
// a cyclic landscape's slopes wrap across the picture's edges.
// Equal landscapes give equal bytes. Reads the landscape's heights (and the
// tile textures, the last materials of library; see tile_textures.h) and
// changes nothing, so it may run off the window's thread while nothing
// changes them; shares the work with a helper thread on the second core
// (both_cores.h), joined before it returns, and never yields. Throws std::invalid_argument for a side outside
// kMinMapPictureSide .. kMaxMapPictureSide, std::runtime_error when the
// landscape has no heights or, with land cover on, library does not hold its
// tile textures, and std::bad_alloc when the picture does not fit in memory.
MapPicture MakeMapPicture(const landscape::tGLCustomRandomHDS& landscape, const platform::TGLMaterialLibrary& library,
                          int side = kDefaultMapPictureSide);

}  // namespace app
