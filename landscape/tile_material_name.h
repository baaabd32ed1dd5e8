#pragma once
// The name under which a landscape's tile (i, j) keeps its texture in the
// material library: the landscape's name followed by i and j in decimal.
#include <cstdio>
#include <string>

namespace landscape {

inline std::string TileMaterialName(const std::string& prefix, int i, int j) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%d%d", i, j);
  return prefix + digits;
}

}  // namespace landscape
