#pragma once
// What the "Flashy" and "Realistic" schemes decided for each texel, kept for
// the splat maps of an export: the schemes record the class while texture
// creation runs, so nothing is classified twice and no draw of the shared
// generator moves.
#include <cstdint>
#include <vector>

namespace app {

// The texture layers a splat map weights, in channel order: splat0 holds sea,
// sand, rock and snow in red, green, blue and alpha, splat1 grass and moss in
// red and green. Both beach classes are sand, steep snow is rock.
enum class SplatLayer : std::uint8_t { Sea, Sand, Rock, Snow, Grass, Moss };
inline constexpr int kSplatLayerCount = 6;

// One splat layer per texel of the landscape's texture, row by row.
class LandCoverClassMap {
 public:
  // The mark of a texel no scheme has recorded.
  static constexpr std::uint8_t kUnrecorded = 0xFF;

  // Makes room for side x side texels, none recorded. Throws std::bad_alloc
  // when that does not fit in memory.
  void Prepare(int side);
  // Forgets every texel and frees the memory.
  void Clear();

  int Side() const { return side_; }
  bool Empty() const { return side_ == 0; }

  // Records the layer of texel (x, y), the global texel column and row; a
  // texel outside the map is ignored. Threads may record distinct texels at
  // the same time: each writes only its own byte.
  void Record(int x, int y, SplatLayer layer) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(side_) && static_cast<unsigned>(y) < static_cast<unsigned>(side_))
      layers_[static_cast<std::size_t>(y) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(layer);
  }

  // Whether every texel has its layer.
  bool Complete() const;

  // The layers, row y at y x Side(); a layer is its SplatLayer's value.
  const std::uint8_t* Layers() const { return layers_.data(); }

 private:
  int side_ = 0;
  std::vector<std::uint8_t> layers_;
};

}  // namespace app
