#pragma once
// The name under which a landscape's tile (i, j) keeps its texture in the
// material library. Texture creation names the materials, tile serving asks for
// them, the landscape's destruction releases them and orvanta-gen exports them:
// all through this one rule.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace landscape {

// Up to this many tiles a side every index has one digit, so the landscape's
// name followed by the two indices ("Landscape23") names each tile once. From
// eleven tiles a side that form is ambiguous: tiles (1, 11) and (11, 1) would
// both be "Landscape111" and one of them would be drawn with the other's
// texture. There the indices are kept apart by kTileIndexSeparator.
inline constexpr int kTilesPerSideWithoutSeparator = 10;
inline constexpr char kTileIndexSeparator = '_';

// The material name of tile column i, row j of a landscape named prefix whose
// side holds tilesPerSide tiles: "Landscape23" with ten tiles a side or fewer,
// "Landscape2_3" with more.
inline std::string TileMaterialName(const std::string& prefix, int i, int j, int tilesPerSide) {
  std::string name = prefix + std::to_string(i);
  if (tilesPerSide > kTilesPerSideWithoutSeparator) name += kTileIndexSeparator;
  return name + std::to_string(j);
}

// The tile (i, j), both in 0 .. tilesPerSide - 1, whose material name is name,
// or none when no tile of that landscape has this name.
inline std::optional<std::pair<int, int>> TileOfMaterialName(std::string_view name, const std::string& prefix,
                                                             int tilesPerSide) {
  if (!name.starts_with(prefix)) return std::nullopt;
  const std::string_view indices = name.substr(prefix.size());
  // Where the column ends and the row begins, and how much lies between them.
  std::size_t columnEnd = 1, rowBegin = 1;
  if (tilesPerSide > kTilesPerSideWithoutSeparator) {
    columnEnd = indices.find(kTileIndexSeparator);
    if (columnEnd == std::string_view::npos) return std::nullopt;
    rowBegin = columnEnd + 1;
  }
  if (indices.size() <= rowBegin) return std::nullopt;
  auto index = [&](std::string_view digits, int& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && value >= 0 && value < tilesPerSide;
  };
  int i = 0, j = 0;
  if (!index(indices.substr(0, columnEnd), i) || !index(indices.substr(rowBegin), j)) return std::nullopt;
  // Leading zeros and the like read as an index but are not how the tile is named.
  if (TileMaterialName(prefix, i, j, tilesPerSide) != name) return std::nullopt;
  return std::pair(i, j);
}

}  // namespace landscape
