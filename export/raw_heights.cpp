/*
 * Writes the height map through an AtomicFile one row at a time, each height as four little-endian
 * bytes, and commits the file once every row is appended. Rows stop once an append has failed.
 */
#include "export/raw_heights.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "export/atomic_file.h"

namespace exporting {

void WriteRawHeights(const std::string& path, const landscape::tMapOfSingle& heights) {
  AtomicFile file(path);
  const int side = heights.Side();
  std::vector<unsigned char> row(static_cast<std::size_t>(side) * 4);
  for (int y = 0; y < side && !file.Failed(); ++y) {
    for (int x = 0; x < side; ++x) {
      std::uint32_t bits;
      std::memcpy(&bits, &heights[x][y], 4);
      // The float's bits are shifted out lowest byte first, so the file is little-endian on any
      // host.
      for (int b = 0; b < 4; ++b) row[static_cast<std::size_t>(x) * 4 + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    file.Append(row.data(), row.size());
  }
  file.Commit();
}

}  // namespace exporting
