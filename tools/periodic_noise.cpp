/*
 * Builds seamless noise from an integer hash of lattice coordinates and a seed, wrapping every
 * lattice index with WrapIndex so that each pattern repeats after period cells. Gradient noise
 * puts a hashed unit gradient at each lattice corner and blends the four corner dot products.
 * PeriodicFbm sums octaves of it, and PeriodicCells finds nearest jittered feature points.
 */
#include "tools/periodic_noise.h"

#include <cmath>

namespace tools {

// x fills the high 32 bits and y the low 32 bits, so (1, 0) and (0, 1) differ even before mixing.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // Two rounds of a multiply-xorshift mix over the packed inputs.
  std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) ^
                    static_cast<std::uint32_t>(y) ^ (static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

// 0x1p-32 is 2^-32, so the largest hash maps just below 1.
double HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) { return Hash(x, y, seed) * 0x1p-32; }

namespace {

// Quintic fade: 0 at t = 0 and 1 at t = 1, with zero first and second derivatives at both ends.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double GradientDot(int i, int j, int period, std::uint32_t seed, double dx, double dy) {
  // Wrapped indices make corners i and i + period share one gradient angle over the full turn.
  const double angle = HashUnit(WrapIndex(i, period), WrapIndex(j, period), seed) * 6.283185307179586;
  return std::cos(angle) * dx + std::sin(angle) * dy;
}

}  // namespace

double PeriodicGradientNoise(double u, double v, int period, std::uint32_t seed) {
  const int i = static_cast<int>(std::floor(u));
  const int j = static_cast<int>(std::floor(v));
  const double fu = u - i;
  const double fv = v - j;
  const double n00 = GradientDot(i, j, period, seed, fu, fv);
  const double n10 = GradientDot(i + 1, j, period, seed, fu - 1, fv);
  const double n01 = GradientDot(i, j + 1, period, seed, fu, fv - 1);
  const double n11 = GradientDot(i + 1, j + 1, period, seed, fu - 1, fv - 1);
  const double a = Fade(fu);
  const double b = Fade(fv);
  const double top = n00 + (n10 - n00) * a;
  const double bottom = n01 + (n11 - n01) * a;
  // The root-two factor stretches the blended dot products toward roughly [-1, 1].
  return (top + (bottom - top) * b) * 1.4142135623730951;
}

double PeriodicFbm(double x, double y, int size, const FbmSettings& settings) {
  double sum = 0;
  double norm = 0;
  double amplitude = 1;
  int cells = settings.baseCells;
  for (int octave = 0; octave < settings.octaves; ++octave) {
    // Maps pixels to lattice cells: with size 512 and 4 cells, x = 512 gives u = 4, exactly one
    // period. Doubling the cells keeps each octave repeating every size pixels.
    const double scale = static_cast<double>(cells) / size;
    // Offsetting the seed per octave gives each octave its own gradients.
    sum += amplitude * PeriodicGradientNoise(x * scale, y * scale, cells, settings.seed + 7919u * octave);
    norm += amplitude;
    amplitude *= settings.gain;
    cells *= 2;
  }
  return sum / norm;
}

CellDistances PeriodicCells(double u, double v, int period, std::uint32_t seed) {
  const int i = static_cast<int>(std::floor(u));
  const int j = static_cast<int>(std::floor(v));
  // 1e9 marks "nothing found yet", and id stays 0 until a point is closer.
  CellDistances result{1e9, 1e9, 0};
  for (int dj = -2; dj <= 2; ++dj) {
    for (int di = -2; di <= 2; ++di) {
      const int ci = WrapIndex(i + di, period);
      const int cj = WrapIndex(j + dj, period);
      // The unwrapped cell index keeps distances local. The wrapped index feeds the hash, so the
      // jitter repeats with the period.
      const double px = i + di + HashUnit(ci, cj, seed);
      const double py = j + dj + HashUnit(ci, cj, seed ^ 0xA5A5A5A5u);
      const double d = std::hypot(px - u, py - v);
      if (d < result.nearest) {
        result.second = result.nearest;
        result.nearest = d;
        // Seed + 1 makes the id a hash separate from the two jitter hashes.
        result.id = Hash(ci, cj, seed + 1);
      } else if (d < result.second) {
        result.second = d;
      }
    }
  }
  return result;
}

}  // namespace tools
