#pragma once
// Noise that repeats exactly over a square image, so that textures made from it
// tile without seams. Every function is pure: equal arguments, equal result.
#include <cstdint>

namespace tools {

// A well-mixed 32-bit hash of two integers and a seed.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Hash mapped to [0, 1).
double HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Gradient noise at (u, v) in lattice cells, on a lattice that repeats every
// period cells both ways (period > 0). Roughly in [-1, 1], 0 at lattice points.
double PeriodicGradientNoise(double u, double v, int period, std::uint32_t seed);

struct FbmSettings {
  int baseCells = 4;      // lattice cells across the image in the first octave
  int octaves = 4;        // each next octave has twice the cells
  double gain = 0.5;      // amplitude factor from one octave to the next
  std::uint32_t seed = 1;
};

// Fractal sum of gradient noise at pixel (x, y) of an image size pixels
// across; repeats every size pixels. Normalised to roughly [-1, 1].
double PeriodicFbm(double x, double y, int size, const FbmSettings& settings);

// Distances from (u, v), in cells, to the nearest and second-nearest feature
// point of a cellular pattern with one jittered point per cell that repeats
// every period cells; id identifies the nearest point's cell.
struct CellDistances {
  double nearest;
  double second;
  std::uint32_t id;
};
CellDistances PeriodicCells(double u, double v, int period, std::uint32_t seed);

// x wrapped into [0, period).
inline int WrapIndex(int x, int period) {
  const int r = x % period;
  return r < 0 ? r + period : r;
}

}  // namespace tools
