#include "tools/texture_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/core/texture_file_names.h"
#include "tools/periodic_noise.h"

namespace tools {
namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Rgb {
  double r, g, b;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double Smoothstep(double edge0, double edge1, double x) {
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// A size x size image of colours in 0..1, addressed with wrap-around.
class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size, Rgb{0, 0, 0}) {}
  Rgb& At(int x, int y) {
    return pixels_[static_cast<std::size_t>(WrapIndex(y, size_)) * size_ + WrapIndex(x, size_)];
  }
  // Blends colour over the pixel with the given opacity.
  void Blend(int x, int y, Rgb colour, double opacity) { At(x, y) = Mix(At(x, y), colour, opacity); }

  platform::TBitmap24 ToBitmap() const {
    platform::TBitmap24 bitmap(size_, size_);
    for (int y = 0; y < size_; ++y) {
      std::uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < size_; ++x) {
        const Rgb& c = pixels_[static_cast<std::size_t>(y) * size_ + x];
        row[3 * x + 0] = static_cast<std::uint8_t>(std::lround(Clamp01(c.b) * 255));
        row[3 * x + 1] = static_cast<std::uint8_t>(std::lround(Clamp01(c.g) * 255));
        row[3 * x + 2] = static_cast<std::uint8_t>(std::lround(Clamp01(c.r) * 255));
      }
    }
    return bitmap;
  }

 private:
  int size_;
  std::vector<Rgb> pixels_;
};

// Per-pixel white noise in [-1, 1], softened by its neighbours (wrapping),
// which reads as sand or stone grain rather than sensor noise.
std::vector<double> Grain(int size, std::uint32_t seed, double sharpness) {
  std::vector<double> raw(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) raw[static_cast<std::size_t>(y) * size + x] = HashUnit(x, y, seed) * 2 - 1;
  std::vector<double> grain(raw.size());
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double around = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          around += raw[static_cast<std::size_t>(WrapIndex(y + dy, size)) * size + WrapIndex(x + dx, size)];
      const double centre = raw[static_cast<std::size_t>(y) * size + x];
      grain[static_cast<std::size_t>(y) * size + x] = sharpness * centre + (1 - sharpness) * around / 9 * 2.2;
    }
  }
  return grain;
}

// A height field over the image, wrapping at its edges.
class Relief {
 public:
  explicit Relief(int size) : size_(size), heights_(static_cast<std::size_t>(size) * size, 0.0) {}
  double& At(int x, int y) {
    return heights_[static_cast<std::size_t>(WrapIndex(y, size_)) * size_ + WrapIndex(x, size_)];
  }
  // Brightness of the surface under a sun from the upper left at the given
  // elevation (degrees), 1 on level ground; steepness scales the heights.
  double Light(int x, int y, double steepness, double elevation) {
    const double gx = (At(x + 1, y) - At(x - 1, y)) * 0.5 * steepness;
    const double gy = (At(x, y + 1) - At(x, y - 1)) * 0.5 * steepness;
    const double e = elevation * kTwoPi / 360;
    const double lx = -std::cos(e) * 0.70710678, ly = -std::cos(e) * 0.70710678, lz = std::sin(e);
    const double lit = (-gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1);
    return std::max(lit, 0.0) / lz;
  }

 private:
  int size_;
  std::vector<double> heights_;
};

double Unit(std::uint32_t id) { return (id >> 8) * 0x1p-24; }

// Cushions of moss: soft rounded clumps of different greens, shadowed
// between them, covered in tiny bright leaf tips.
Canvas PaintMoss(int size) {
  Canvas canvas(size);
  Relief relief(size);
  std::vector<double> kind(static_cast<std::size_t>(size) * size);
  const int cells = size / 20;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double wx = x + 9 * PeriodicFbm(x, y, size, {5, 3, 0.5, 11});
      const double wy = y + 9 * PeriodicFbm(x, y, size, {5, 3, 0.5, 12});
      const CellDistances cushion = PeriodicCells(wx * cells / size, wy * cells / size, cells, 13);
      const double dome = std::pow(Clamp01(1 - cushion.nearest / 1.1), 0.6);
      relief.At(x, y) = 7 * dome + 5 * PeriodicFbm(x, y, size, {6, 4, 0.5, 14}) +
                        1.5 * PeriodicFbm(x, y, size, {size / 4, 2, 0.6, 15});
      kind[static_cast<std::size_t>(y) * size + x] = Unit(cushion.id) + 0.3 * PeriodicFbm(x, y, size, {3, 3, 0.5, 16});
    }
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double k = Clamp01(kind[static_cast<std::size_t>(y) * size + x]);
      const Rgb green = Mix(Rgb{0.12, 0.26, 0.06}, Rgb{0.24, 0.33, 0.07}, k);
      const double height = relief.At(x, y);
      const double exposed = Smoothstep(-2.0, 6.0, height);  // deep gaps between cushions stay dark
      const double light = std::clamp(relief.Light(x, y, 0.9, 40), 0.35, 1.6);
      Rgb c = Mix(Rgb{0.03, 0.06, 0.02}, green, 0.35 + 0.65 * exposed) * light;
      if (HashUnit(x, y, 17) > 0.9 - 0.08 * exposed) c = c + Rgb{0.07, 0.09, 0.02} * exposed;  // leaf tips
      canvas.At(x, y) = c;
    }
  }
  return canvas;
}

// Open water seen from above: many wave trains of different lengths, mostly
// running one way, with random phases, bent by slow noise and lit on the
// faces toward the sun, with a little foam on the highest crests. The sea
// sampler reads every fifth pixel, so no wave is shorter than about 25 pixels.
Canvas PaintSea(int size) {
  struct Wave {
    int kx, ky;  // whole cycles across the image, so the waves repeat with it
    double amplitude, phase;
  };
  std::vector<Wave> waves;
  for (int i = 0; i < 40; ++i) {
    const double angle = 0.35 + 2.0 * (HashUnit(i, 0, 20) - 0.5) * (i % 4 == 3 ? 1.6 : 0.6);
    const double cycles = 3 * std::pow(6.0, HashUnit(i, 1, 20));  // 3 to 18 waves across the image
    const int kx = static_cast<int>(std::lround(cycles * std::cos(angle)));
    const int ky = static_cast<int>(std::lround(cycles * std::sin(angle)));
    if (kx == 0 && ky == 0) continue;
    waves.push_back({kx, ky, std::pow(std::hypot(kx, ky), -1.1), HashUnit(i, 2, 20) * kTwoPi});
  }
  double total = 0;
  for (const Wave& w : waves) total += w.amplitude * w.amplitude;
  total = std::sqrt(total);
  Canvas canvas(size);
  Relief relief(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double wx = x + size * 0.03 * PeriodicFbm(x, y, size, {3, 3, 0.5, 21});
      const double wy = y + size * 0.03 * PeriodicFbm(x, y, size, {3, 3, 0.5, 22});
      double height = 0;
      for (const Wave& w : waves) height += w.amplitude * std::sin(kTwoPi * (w.kx * wx + w.ky * wy) / size + w.phase);
      relief.At(x, y) = height / total;
    }
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double height = relief.At(x, y);
      const double light = std::clamp(relief.Light(x, y, 6, 35), 0.6, 1.6);
      const double depth = PeriodicFbm(x, y, size, {2, 3, 0.5, 24});
      const Rgb deep = Mix(Rgb{0.02, 0.12, 0.26}, Rgb{0.04, 0.20, 0.34}, Clamp01(0.5 + depth));
      Rgb c = Mix(deep, Rgb{0.07, 0.28, 0.44}, Smoothstep(-1.5, 1.5, height));
      c = Mix(c * light, Rgb{0.30, 0.50, 0.64}, 0.6 * Smoothstep(1.2, 1.6, light));
      c = Mix(c, Rgb{0.72, 0.82, 0.88}, 0.5 * Smoothstep(1.7, 2.4, height));
      canvas.At(x, y) = c;
    }
  }
  return canvas;
}

// Snow: white drifts under a low sun with soft blue-grey shadows, patches of
// faint wind ripples, and sparkle.
Canvas PaintSnow(int size) {
  Canvas canvas(size);
  Relief relief(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double bend = 2.5 * PeriodicFbm(x, y, size, {2, 3, 0.5, 32});
      const double windy = Smoothstep(0.0, 0.4, PeriodicFbm(x, y, size, {3, 3, 0.5, 33}));
      const double ripple = std::sin(kTwoPi * (18.0 * x + 7.0 * y) / size + bend);
      relief.At(x, y) = 40 * PeriodicFbm(x, y, size, {3, 4, 0.4, 31}) + 0.35 * windy * ripple;
    }
  }
  const Rgb white{0.96, 0.97, 0.99};
  const Rgb shadow{0.78, 0.82, 0.90};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double light = relief.Light(x, y, 1.0, 30);
      const double sparkle = HashUnit(x, y, 34) > 0.995 ? 0.04 : 0;
      canvas.At(x, y) = Mix(shadow, white, Smoothstep(0.3, 1.2, light)) + Rgb{sparkle, sparkle, sparkle * 0.5};
    }
  }
  return canvas;
}

// Ridged noise: sharp crests where the noise crosses zero, repeating with
// the image; in [0, 1] roughly.
double PeriodicRidges(double x, double y, int size, int baseCells, int octaves, std::uint32_t seed) {
  double sum = 0, norm = 0, amplitude = 1;
  for (int o = 0, cells = baseCells; o < octaves; ++o, cells *= 2, amplitude *= 0.5) {
    sum += amplitude * (1 - std::abs(PeriodicGradientNoise(x * cells / size, y * cells / size, cells, seed + o)));
    norm += amplitude;
  }
  return sum / norm;
}

// Rock: a rough grey surface with faint strata, split here and there by
// wandering dark cracks, mottled, grained and stained a little brown.
Canvas PaintRock(int size) {
  Canvas canvas(size);
  Relief relief(size);
  std::vector<double> crackMap(static_cast<std::size_t>(size) * size);
  const std::vector<double> grain = Grain(size, 401, 0.5);
  const int slabCells = std::max(2, size / 150);
  const int chipCells = std::max(4, size / 50);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double wx = x + 25 * PeriodicFbm(x, y, size, {4, 4, 0.5, 41});
      const double wy = y + 25 * PeriodicFbm(x, y, size, {4, 4, 0.5, 42});
      const CellDistances slab = PeriodicCells(wx * slabCells / size, wy * slabCells / size, slabCells, 43);
      const CellDistances chip = PeriodicCells(wx * chipCells / size, wy * chipCells / size, chipCells, 44);
      // Only some stretches of the cell borders are open cracks.
      const double open = Smoothstep(-0.05, 0.2, PeriodicFbm(x, y, size, {5, 3, 0.5, 45}));
      const double openChip = Smoothstep(0.1, 0.35, PeriodicFbm(x, y, size, {7, 3, 0.5, 49}));
      const double crack = (1 - Smoothstep(0.0, 0.03, slab.second - slab.nearest)) * open;
      const double fine = (1 - Smoothstep(0.0, 0.05, chip.second - chip.nearest)) * openChip * 0.6;
      crackMap[static_cast<std::size_t>(y) * size + x] = std::max(crack, fine);
      relief.At(x, y) = 14 * PeriodicRidges(x, y, size, 6, 5, 46) + 8 * PeriodicFbm(x, y, size, {3, 3, 0.5, 40}) -
                        4 * crack + 0.8 * grain[static_cast<std::size_t>(y) * size + x];
    }
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * size + x;
      const double light = std::clamp(relief.Light(x, y, 0.6, 45), 0.4, 1.5);
      const double strata = 0.035 * std::sin(kTwoPi * (2.0 * x + 7.0 * y) / size +
                                              4 * PeriodicFbm(x, y, size, {3, 3, 0.5, 50}));
      const double mottle = 0.16 * PeriodicFbm(x, y, size, {4, 5, 0.55, 47});
      const double grey = (0.46 + strata + mottle + 0.05 * grain[i]) * light;
      const double stain = 0.7 * Smoothstep(0.2, 0.6, PeriodicFbm(x, y, size, {5, 4, 0.5, 48}));
      const Rgb c = Mix(Rgb{grey, grey, grey * 1.02}, Rgb{grey * 1.07, grey * 0.98, grey * 0.86}, stain);
      canvas.At(x, y) = Mix(c, Rgb{0.07, 0.07, 0.075}, crackMap[i]);
    }
  }
  return canvas;
}

// Sand: a mix of grains in a few mineral colours over slow tonal drifts,
// with faint ripples in places and a few small pebbles.
struct SandLook {
  Rgb dark, mid, light;   // grain colours, light ones rarer
  double lightShare;      // share of light grains
  double ripple;          // ripple height
  Rgb pebble;             // pebble colour
  double pebbles;         // share of cells holding a pebble
  std::uint32_t seed;
};

Canvas PaintSand(int size, const SandLook& look) {
  Canvas canvas(size);
  Relief relief(size);
  const int pebbleCells = size / 10;
  std::vector<Rgb> grains(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double pick = HashUnit(x, y, look.seed);
      const double shade = HashUnit(x, y, look.seed + 1);
      const double drift = 1 + 0.07 * PeriodicFbm(x, y, size, {4, 4, 0.5, look.seed + 6});
      Rgb grain = (pick < look.lightShare ? Mix(look.mid, look.light, shade) : Mix(look.dark, look.mid, shade)) * drift;
      const CellDistances pebble = PeriodicCells(x * 1.0 * pebbleCells / size, y * 1.0 * pebbleCells / size,
                                                 pebbleCells, look.seed + 4);
      if (Unit(pebble.id) < look.pebbles) {
        const double inside = Smoothstep(0.3, 0.18, pebble.nearest);
        grain = Mix(grain, look.pebble * (0.8 + 0.4 * (pebble.id & 0xFF) / 255.0), inside);
      }
      grains[static_cast<std::size_t>(y) * size + x] = grain;
      const double bend = 3.0 * PeriodicFbm(x, y, size, {2, 3, 0.5, look.seed + 2});
      const double strength = Smoothstep(0.0, 0.4, PeriodicFbm(x, y, size, {3, 3, 0.5, look.seed + 3}));
      const double ripple = std::sin(kTwoPi * (16.0 * x + 6.0 * y) / size + bend);
      relief.At(x, y) = look.ripple * strength * ripple + 5 * PeriodicFbm(x, y, size, {4, 4, 0.5, look.seed + 5});
    }
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Grains are a pixel or two across: blend each with a neighbour.
      const Rgb grain = Mix(grains[static_cast<std::size_t>(y) * size + x],
                            grains[static_cast<std::size_t>(y) * size + WrapIndex(x + 1, size)], 0.3);
      const double light = std::clamp(relief.Light(x, y, 1.0, 40), 0.6, 1.3);
      canvas.At(x, y) = grain * light;
    }
  }
  return canvas;
}

// Earth and grass: brown soil with clods, mostly covered by short blades of
// grass in many greens, thinning out into bare patches.
Canvas PaintEarthGrass(int size) {
  Canvas canvas(size);
  const std::vector<double> grain = Grain(size, 601, 0.6);
  std::vector<double> cover(static_cast<std::size_t>(size) * size);
  const int clodCells = size / 10;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double patchiness = PeriodicFbm(x, y, size, {4, 4, 0.5, 61});
      const double density = Smoothstep(-0.22, 0.18, patchiness);
      cover[static_cast<std::size_t>(y) * size + x] = density;
      const CellDistances clod =
          PeriodicCells(x * 1.0 * clodCells / size, y * 1.0 * clodCells / size, clodCells, 62);
      const double rim = 1 - Smoothstep(0.0, 0.12, clod.second - clod.nearest);
      const double soil = 1 + 0.14 * PeriodicFbm(x, y, size, {16, 3, 0.5, 63}) +
                          0.12 * grain[static_cast<std::size_t>(y) * size + x] - 0.25 * rim +
                          0.10 * (Unit(clod.id) - 0.5);
      const Rgb earth = Rgb{0.30, 0.21, 0.13} * soil;
      const Rgb underGrowth{0.06, 0.11, 0.03};
      canvas.At(x, y) = Mix(earth, underGrowth, 0.85 * density);
    }
  }
  // Blades, drawn one after another in a fixed order, wrapping at the edges.
  const int candidates = size * size / 2;
  for (int n = 0; n < candidates; ++n) {
    const double px = HashUnit(n, 0, 64) * size;
    const double py = HashUnit(n, 1, 64) * size;
    const double density =
        cover[static_cast<std::size_t>(static_cast<int>(py)) * size + static_cast<int>(px)];
    if (HashUnit(n, 2, 64) >= density * 0.95 + 0.03) continue;
    const double length = 3 + 6 * HashUnit(n, 3, 64);
    const double angle = HashUnit(n, 4, 64) * kTwoPi;
    const double pick = HashUnit(n, 5, 64);
    const Rgb colour = pick < 0.08   ? Rgb{0.36, 0.36, 0.14}  // a dry blade
                       : pick < 0.5 ? Mix(Rgb{0.10, 0.22, 0.05}, Rgb{0.18, 0.34, 0.08}, pick * 2)
                                    : Mix(Rgb{0.18, 0.34, 0.08}, Rgb{0.28, 0.45, 0.11}, pick * 2 - 1);
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    for (double t = 0; t <= length; t += 0.5) {
      const double along = t / length;  // the blade catches more light toward its tip
      canvas.Blend(static_cast<int>(std::floor(px + dx * t)), static_cast<int>(std::floor(py + dy * t)),
                   colour * (0.8 + 0.4 * along), 0.9 - 0.3 * along);
    }
  }
  return canvas;
}

}  // namespace

platform::TBitmap24 MakeMossTexture(int size) { return PaintMoss(size).ToBitmap(); }
platform::TBitmap24 MakeSeaTexture(int size) { return PaintSea(size).ToBitmap(); }
platform::TBitmap24 MakeSnowTexture(int size) { return PaintSnow(size).ToBitmap(); }
platform::TBitmap24 MakeRockTexture(int size) { return PaintRock(size).ToBitmap(); }

platform::TBitmap24 MakeDarkSandTexture(int size) {
  const SandLook look{{0.17, 0.16, 0.15}, {0.36, 0.31, 0.25}, {0.56, 0.50, 0.41}, 0.25, 0.5,
                      {0.22, 0.20, 0.19}, 0.15, 501};
  return PaintSand(size, look).ToBitmap();
}

platform::TBitmap24 MakeEarthGrassTexture(int size) { return PaintEarthGrass(size).ToBitmap(); }

platform::TBitmap24 MakeLightSandTexture(int size) {
  const SandLook look{{0.76, 0.69, 0.55}, {0.87, 0.81, 0.67}, {0.96, 0.93, 0.84}, 0.45, 0.6,
                      {0.70, 0.62, 0.50}, 0.05, 701};
  return PaintSand(size, look).ToBitmap();
}

const std::vector<TextureImage>& TextureImages() {
  static const std::vector<TextureImage> images = {
      {app::kMossFile, MakeMossTexture, 512, 88},
      {app::kSeaFile, MakeSeaTexture, 512, 92},
      {app::kSnowFile, MakeSnowTexture, 512, 92},
      {app::kRockFile, MakeRockTexture, 512, 88},
      {app::kDarkSandFile, MakeDarkSandTexture, 512, 88},
      {app::kEarthGrassFile, MakeEarthGrassTexture, 512, 88},
      {app::kLightSandFile, MakeLightSandTexture, 512, 88},
  };
  return images;
}

}  // namespace tools
