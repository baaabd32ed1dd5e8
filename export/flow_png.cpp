/*
 * Turns a map of drainage areas into a 16-bit greyscale PNG. The largest area sets the scale, and
 * each area is mapped by FlowSample on a logarithmic scale. The result is written two big-endian
 * bytes per pixel through MapRows and WritePng into a caller's AtomicFile.
 */
#include "export/flow_png.h"

#include <algorithm>
#include <cmath>

#include "export/map_rows.h"
#include "export/png_file.h"

namespace exporting {

std::uint16_t FlowSample(std::uint32_t area, std::uint32_t largest) {
  if (area <= 1 || largest <= 1) return 0;
  // Worked example: area 100 with largest 10000 gives ln 100 / ln 10000 = 0.5. Then 0.5 × 65535 =
  // 32767.5, which rounds to the even 32768.
  const long double share = std::log(static_cast<long double>(area)) / std::log(static_cast<long double>(largest));
  return static_cast<std::uint16_t>(std::nearbyint(std::min(share, 1.0L) * 65535.0L));
}

std::uint32_t LargestArea(const landscape::tMapOfCount& areas) {
  const std::size_t cells = static_cast<std::size_t>(areas.Side()) * areas.Side();
  // A map of side 0 has no cells to search, so it gives 0 and is not dereferenced.
  return cells == 0 ? 0 : *std::max_element(areas.Data(), areas.Data() + cells);
}

void WriteFlowPng(AtomicFile& file, const landscape::tMapOfCount& areas) {
  const int side = areas.Side();
  const std::uint32_t largest = LargestArea(areas);
  WritePng(file, {side, side, 16, PngColour::Grey}, MapRows(areas, 2, [largest](std::uint32_t a, std::uint8_t* out) {
             const std::uint16_t v = FlowSample(a, largest);
             out[0] = static_cast<std::uint8_t>(v >> 8);  // PNG stores samples big-endian
             out[1] = static_cast<std::uint8_t>(v);
           }));
}

}  // namespace exporting
