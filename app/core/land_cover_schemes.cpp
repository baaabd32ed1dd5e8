#include "app/core/land_cover_schemes.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "app/core/texture_image_search.h"
#include "landscape/jpeg_cache.h"
#include "landscape/land_cover_colours.h"
#include "landscape/random_generator.h"
#include "landscape/single_rounding.h"

namespace app {

LandCoverThresholds Thresholds;
TextureImages Images;

namespace {

using landscape::ConvertColor24;
using landscape::TColor24;
using platform::TBitmap24;

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// v mod size, brought into 0 .. size - 1 also for negative v.
inline int Wrap(std::int64_t v, int size) {
  if ((size & (size - 1)) == 0) return static_cast<int>(v & (size - 1));
  if (v >= 0 && v <= 0x7FFFFFFF) return static_cast<int>(static_cast<std::uint32_t>(v) % static_cast<std::uint32_t>(size));
  const std::int64_t r = v % size;
  return static_cast<int>(r < 0 ? r + size : r);
}

// A channel byte as a colour component (byte / 255, rounded to a single), plus
// a brightening constant, rounded again: one table per constant.
struct ChannelTable {
  float channel[256];
  float alpha;
  explicit ChannelTable(long double brighten) {
    for (int b = 0; b < 256; ++b) {
      const float plain = ConvertColor24(static_cast<TColor24>(b), 1.0f).red;
      channel[b] = brighten == 0 ? plain : static_cast<float>(plain + brighten);
    }
    alpha = brighten == 0 ? 1.0f : static_cast<float>(1.0f + brighten);
  }
};
const ChannelTable kPlain(0.0L);
const ChannelTable kBrightened(0.2L);

// The pixel (stride x, stride y), wrapped into the image, converted with
// alpha 1 and brightened as the table says.
TColorVector SampleImage(const std::shared_ptr<const TBitmap24>& image, const char* file, int stride, int x, int y,
                         const ChannelTable& table) {
  if (!image || image->Empty()) [[unlikely]]
    throw std::runtime_error(std::string("The texture image ") + file + " is not loaded");
  const int column = Wrap(static_cast<std::int64_t>(stride) * x, image->Width());
  const int row = Wrap(static_cast<std::int64_t>(stride) * y, image->Height());
  const std::uint8_t* pixel = image->ScanLine(row) + 3 * column;  // blue, green, red
  return {table.channel[pixel[2]], table.channel[pixel[1]], table.channel[pixel[0]], table.alpha};
}

// The classes of the shared elevation-and-slope classification.
enum class CoverClass { Sea, SteepBeach, FlatBeach, SteepSnow, Snow, GentleLand, SteepLand, OtherLand };

// The per-texel quantities of the classification; computing them draws the
// generator twice.
struct Classified {
  CoverClass Class;
  double Elevation;  // e
};

// The slope in degrees of a normal with vertical component ny: its arc cosine
// rounded to a single, times 57.29578 (a single).
float SlopeDegrees(float ny) {
  const float arc = static_cast<float>(std::acos(static_cast<long double>(ny)));
  return arc * 57.29578f;
}

// The memo of Remembered<Value, f>: f(ny) for the last values of ny seen,
// in slots picked by a hash of ny's bits.
template <typename Value, Value (*f)(float)>
struct Memo {
  static constexpr int kSlots = 1024;
  std::uint32_t key[kSlots];
  Value value[kSlots];
  Memo() {
    const Value zero = f(0.0f);
    for (int k = 0; k < kSlots; ++k) {
      key[k] = 0;  // the bits of +0
      value[k] = zero;
    }
  }
};

// The calling thread's memo, made on its first call and freed when the
// thread ends. Out of the way of Remembered's inlined fast path.
template <typename Value, Value (*f)(float)>
[[gnu::noinline]] Memo<Value, f>* MemoOfThisThread() {
  thread_local const std::unique_ptr<Memo<Value, f>> memo = std::make_unique<Memo<Value, f>>();
  return memo.get();
}

// Remembers f(ny) for the last values of ny seen: all texels of a map point
// share its normal, and the texels of a tile revisit the same points row after
// row. One memo per thread, on the heap, found through a plain pointer in the
// static thread-local block (initial-exec). The engine's yield count is kept
// there (progress.h), which puts all of the thread-local data of a shared
// object loaded at run time (the Python module) into the few hundred bytes
// the C library keeps for such objects: memos of kilobytes there would stop
// the module from loading ("cannot allocate memory in static TLS block").
template <typename Value, Value (*f)(float)>
Value Remembered(float ny) {
  [[gnu::tls_model("initial-exec")]] thread_local constinit Memo<Value, f>* memoHere = nullptr;
  if (!memoHere) [[unlikely]] memoHere = MemoOfThisThread<Value, f>();
  Memo<Value, f>& memo = *memoHere;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(ny);
  const std::uint32_t slot = (bits * 0x9E3779B1u) >> 22;
  if (memo.key[slot] != bits) {
    memo.key[slot] = bits;
    memo.value[slot] = f(ny);
  }
  return memo.value[slot];
}

// The "Slopes" colour: a = pi x ny (a single), then (cos a, sin a, a, 0).
TColorVector SlopeColour(float ny) {
  const float a = static_cast<float>(kPi * ny);
  return {static_cast<float>(std::cos(static_cast<long double>(a))),
          static_cast<float>(std::sin(static_cast<long double>(a))), a, 0};
}

// z - SeaLevel x 128 at extended precision, rounded to a double. The
// difference is taken in double and kept when it is exact there (then both
// roundings leave it as it is).
double Elevation(double z, float seaLevel) {
  const double sea = static_cast<double>(seaLevel) * 128.0;  // exact
  const double d = z - sea;
  const double back = d - z;
  const double error = (z - (d - back)) + (-sea - back);  // what d lost (Knuth's two-sum)
  if (error == 0) return d;
  return static_cast<double>(static_cast<long double>(z) - static_cast<long double>(seaLevel) * 128.0L);
}

// ((r2 x 2 - 1) x 0.001 + 1) x e / 128 at extended precision, rounded to a
// single. In double the quotient lies within 8 double ulps of the extended one,
// so it rounds to the same single unless it is that close to a midpoint.
float JitteredElevation(double r2, double e) {
  const double q = ((r2 * 2.0 - 1.0) * 0.001 + 1.0) * e / 128.0;
  if (!landscape::NearSingleMidpoint(q, 64)) return static_cast<float>(q);
  const long double r = r2;
  return static_cast<float>(((r * 2.0L - 1.0L) * 0.001L + 1.0L) * static_cast<long double>(e) / 128.0L);
}

// s' = r1 x 10 + s - 5, exact in double (r1 has 32 bits, s is 0 or at least
// 0.0198, the slope of the steepest normal below vertical that a single can
// hold), so it rounds to the same single as at extended precision.
float JitteredSlope(double r1, float s) { return static_cast<float>(r1 * 10.0 + static_cast<double>(s) - 5.0); }

// The tests of the classification, each written once. e / 128 in double is
// exact unless it falls below the normal doubles, far below any single but 0,
// so the beach test compares with the single limit as it would at extended
// precision.
bool IsSea(double e) { return e <= 0; }
bool InBeachBand(double e) { return e / 128.0 < Thresholds.BeachLimit; }
bool IsSteep(float jitteredSlope) { return jitteredSlope >= Thresholds.SteepSlope; }

Classified Classify(const tGLBaseRandomHDS* sender, double z, const TVector4f& normal) {
  const double e = Elevation(z, sender->SeaLevel());
  const float s = Remembered<float, &SlopeDegrees>(normal.y);
  const float jitteredSlope = JitteredSlope(landscape::Random(), s);
  const double r2 = landscape::Random();
  // Only the snow test reads the jittered elevation.
  auto jitteredElevation = [&] { return JitteredElevation(r2, e); };

  const LandCoverThresholds& t = Thresholds;
  CoverClass c;
  if (IsSea(e)) {
    c = CoverClass::Sea;
  } else if (InBeachBand(e)) {
    c = IsSteep(jitteredSlope) ? CoverClass::SteepBeach : CoverClass::FlatBeach;
  } else if (jitteredElevation() >= t.SnowAltitude) {
    c = IsSteep(jitteredSlope) ? CoverClass::SteepSnow : CoverClass::Snow;
  } else if (jitteredSlope < t.GentleSlope) {
    c = CoverClass::GentleLand;
  } else if (IsSteep(jitteredSlope)) {
    c = CoverClass::SteepLand;
  } else {
    c = CoverClass::OtherLand;
  }
  return {c, e};
}

// The splat layer of a class: both beaches are sand, steep snow is rock.
constexpr SplatLayer LayerOf(CoverClass c) {
  switch (c) {
    case CoverClass::Sea: return SplatLayer::Sea;
    case CoverClass::SteepBeach:
    case CoverClass::FlatBeach: return SplatLayer::Sand;
    case CoverClass::SteepSnow:
    case CoverClass::SteepLand: return SplatLayer::Rock;
    case CoverClass::Snow: return SplatLayer::Snow;
    case CoverClass::GentleLand: return SplatLayer::Grass;
    case CoverClass::OtherLand: break;
  }
  return SplatLayer::Moss;
}

// Classifies texel (x, y) and, when the scheme is bound to a class map,
// records its layer there.
Classified ClassifyAndRecord(void* classes, tGLBaseRandomHDS* sender, int x, int y, double z,
                             const TVector4f& normal) {
  const Classified c = Classify(sender, z, normal);
  if (classes) static_cast<LandCoverClassMap*>(classes)->Record(x, y, LayerOf(c.Class));
  return c;
}

// Whether the texel is flat beach, on which "Realistic" draws a third time for
// the sand's jitter; the generator stands at state before the texel's draws.
bool RealisticDrawsSand(const tGLBaseRandomHDS& sender, double z, const TVector4f& normal, std::uint32_t state) {
  const double e = Elevation(z, sender.SeaLevel());
  if (IsSea(e) || !InBeachBand(e)) return false;
  const double r1 = landscape::DrawnNumber(landscape::RandomJump::Steps(1).Apply(state));
  return !IsSteep(JitteredSlope(r1, Remembered<float, &SlopeDegrees>(normal.y)));
}

// The sea, lighter towards the shore: one height unit of depth fades the boost out.
TColorVector ShadeSea(TColorVector c, double e) {
  if (e > -1) {
    const long double depth = static_cast<long double>(e) + 1.0L;
    c.green = static_cast<float>(c.green + depth * 0.4L);
    c.blue = static_cast<float>(c.blue + depth * 0.3L);
  }
  return c;
}

void LoadInto(std::shared_ptr<const TBitmap24>& image, const std::vector<std::string>& folders, const char* file) {
  image = landscape::CachedJpegBitmap(LocateFile(folders, file));
}

}  // namespace

const landscape::tLandCoverDraws kFlashyDraws{2, nullptr};
const landscape::tLandCoverDraws kSlopesDraws{0, nullptr};
const landscape::tLandCoverDraws kRealisticDraws{2, &RealisticDrawsSand};

void LoadTextureImages(const std::vector<std::string>& folders) {
  ReleaseTextureImages();
  try {
    LoadInto(Images.Moss, folders, kMossFile);
    LoadInto(Images.Sea, folders, kSeaFile);
    LoadInto(Images.Snow, folders, kSnowFile);
    LoadInto(Images.Rock, folders, kRockFile);
    LoadInto(Images.DarkSand, folders, kDarkSandFile);
    LoadInto(Images.EarthGrass, folders, kEarthGrassFile);
    LoadInto(Images.LightSand, folders, kLightSandFile);
  } catch (...) {
    ReleaseTextureImages();
    throw;
  }
}

void ReleaseTextureImages() { Images = TextureImages{}; }

TColorVector SampleSea(int x, int y) { return SampleImage(Images.Sea, kSeaFile, 5, x, y, kPlain); }
TColorVector SampleMoss(int x, int y) { return SampleImage(Images.Moss, kMossFile, 1, x, y, kBrightened); }
TColorVector SampleEarthGrass(int x, int y) {
  return SampleImage(Images.EarthGrass, kEarthGrassFile, 1, x, y, kBrightened);
}
TColorVector SampleSnow(int x, int y) { return SampleImage(Images.Snow, kSnowFile, 1, x, y, kPlain); }
TColorVector SampleRock(int x, int y) { return SampleImage(Images.Rock, kRockFile, 2, x, y, kPlain); }
TColorVector SampleDarkSand(int x, int y) { return SampleImage(Images.DarkSand, kDarkSandFile, 1, x, y, kPlain); }

TColorVector FlashyLandCover(void* classes, tGLBaseRandomHDS* sender, int x, int y, double z, TVector4f normal) {
  const Classified c = ClassifyAndRecord(classes, sender, x, y, z, normal);
  switch (c.Class) {
    case CoverClass::Sea: return ShadeSea({0, 0, 1, 1}, c.Elevation);
    case CoverClass::SteepBeach:
      return {static_cast<float>(165 / 255.0L), static_cast<float>(42 / 255.0L), static_cast<float>(42 / 255.0L), 1};
    case CoverClass::FlatBeach: return {1, 1, 0, 1};
    case CoverClass::SteepSnow: return {0, 0, 0, 1};
    case CoverClass::Snow: return {1, 1, 1, 1};
    case CoverClass::GentleLand:
      return {static_cast<float>(147 / 255.0L), static_cast<float>(219 / 255.0L), static_cast<float>(112 / 255.0L), 1};
    case CoverClass::SteepLand: return {0.75f, 0.75f, 0.75f, 1};
    case CoverClass::OtherLand: break;
  }
  return {0, 1, 0, 1};
}

TColorVector SlopesLandCover(void*, tGLBaseRandomHDS*, int, int, double, TVector4f normal) {
  return Remembered<TColorVector, &SlopeColour>(normal.y);
}

TColorVector RealisticLandCover(void* classes, tGLBaseRandomHDS* sender, int x, int y, double z,
                                TVector4f normal) {
  const Classified c = ClassifyAndRecord(classes, sender, x, y, z, normal);
  switch (c.Class) {
    case CoverClass::Sea: return ShadeSea(SampleSea(x, y), c.Elevation);
    case CoverClass::SteepBeach: return SampleDarkSand(x, y);
    case CoverClass::FlatBeach: return landscape::JitteredSand(x, y);
    case CoverClass::SteepSnow: return SampleRock(x, y);
    case CoverClass::Snow: return SampleSnow(x, y);
    case CoverClass::GentleLand: return SampleEarthGrass(x, y);
    case CoverClass::SteepLand: return SampleRock(x, y);
    case CoverClass::OtherLand: break;
  }
  return SampleMoss(x, y);
}

}  // namespace app
