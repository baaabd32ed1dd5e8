/*
 * Sizes, empties and checks the texel class map; Prepare marks every byte kUnrecorded, which
 * Complete then searches for.
 */
#include "app/core/land_cover_classes.h"

#include <algorithm>

#include "landscape/memory_budget.h"

namespace app {

void LandCoverClassMap::Prepare(int side) {
  // A negative side is taken as 0, giving an empty map.
  side = std::max(side, 0);
  const std::size_t texels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  landscape::EnsureAllocatable(texels, 1);
  std::vector<std::uint8_t>(texels, kUnrecorded).swap(layers_);
  side_ = side;
}

void LandCoverClassMap::Clear() {
  std::vector<std::uint8_t>().swap(layers_);
  side_ = 0;
}

bool LandCoverClassMap::Complete() const {
  return std::find(layers_.begin(), layers_.end(), kUnrecorded) == layers_.end();
}

}  // namespace app
