/*
 * Paints the far field, tile by tile, from each tile's own look. FarFieldLayoutOf picks a
 * power-of-two texel density, the finest up to kFarFieldMostTexelsPerStep whose longer side fits
 * mostSide. MakeFarFieldImage checks that the layout still matches the field. Then FarFieldPainter
 * fills each tile's square of texels either with its flat paint colour or with the weighted mean
 * of the texture texels each far texel covers, found per axis by FootprintOf and tinted by the
 * paint colour when the paint modulates.
 */
#include "platform/gl/far_field.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gl/int_math.h"
#include "platform/gl/tile_paint.h"
#include "platform/material_library.h"

namespace platform::gl {
namespace {

// The texels of one texture axis that one far texel covers, each with how
// often it counts (an edge texel of a clamped texture stands for everything
// beyond the edge).
using Footprint = std::vector<std::pair<int, double>>;

// Texels of an axis of size texels under the texture coordinates [from, to)
// (in texels): those whose centres lie inside, or the one under the middle
// when none does.
Footprint FootprintOf(double from, double to, int size, bool repeats) {
  Footprint out;
  // Texel x has its centre at x + 0.5, so it lies in [from, to) for ceil(from - 0.5) <= x <=
  // ceil(to - 0.5) - 1. For example, from 1.2 to 3.7 gives texels 1 to 3.
  long long first = static_cast<long long>(std::ceil(from - 0.5));
  long long last = static_cast<long long>(std::ceil(to - 0.5)) - 1;
  // No centre inside, e.g. from 1.6 to 1.9 gives first 2 and last 1, so the texel under the
  // middle, floor(1.75) = 1, is taken.
  if (last < first) first = last = static_cast<long long>(std::floor(0.5 * (from + to)));
  if (repeats) {
    // A footprint as wide as the texture covers every texel once.
    if (last - first + 1 >= size) {
      for (int x = 0; x < size; ++x) out.emplace_back(x, 1.0);
      return out;
    }
    // FloorMod wraps texels before the start onto the far end: with size 4, texel -1 reads texel
    // 3.
    for (long long x = first; x <= last; ++x) out.emplace_back(static_cast<int>(FloorMod(x, size)), 1.0);
    return out;
  }
  // Texels before 0 fold onto texel 0, with a weight equal to their count. With first -3 and last
  // 1, texel 0 gets 3 here plus 1 from the loop.
  if (first < 0) out.emplace_back(0, static_cast<double>(std::min(last + 1, 0LL) - first));
  const long long end = size;
  for (long long x = std::max(first, 0LL); x <= std::min(last, end - 1); ++x)
    out.emplace_back(static_cast<int>(x), 1.0);
  // Texels past the end fold onto the last texel. With size 4, first 2 and last 6, texel 3 gets 6
  // - 4 + 1 = 3 here plus 1 from the loop.
  if (last >= end) out.emplace_back(size - 1, static_cast<double>(last - std::max(first, end) + 1));
  return out;
}

std::uint8_t Channel(double value) {
  // Rounds to the nearest integer and saturates to 0 .. 255.
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

class FarFieldPainter {
 public:
  FarFieldPainter(const TerrainField& field, FarFieldImage& image, const TColorVector& emission)
      : field_(field), image_(image), emission_(emission),
        perTile_(static_cast<int>(field.TileSize() * image.layout.texelsPerStep)) {}

  void PaintTile(int i, int j) {
    const TileLook& look = field_.Tile(i, j);
    const bool textured = look.material && HasTexturePixels(*look.material);
    const TilePaint paint = PaintOf(look, textured, emission_);
    if (!textured) {
      // The paint colour's components scaled by 255 fill the whole square.
      Fill(i, j, {paint.colour.red * 255.0, paint.colour.green * 255.0, paint.colour.blue * 255.0});
      return;
    }
    const TGLTexture& texture = look.material->Material.Texture;
    const TBitmap24& bitmap = texture.Image;
    // The tile's texture coordinates start at its corner or at the grid's origin.
    const double cornerU = field_.OriginU() + static_cast<double>(i) * field_.TileSize();
    const double cornerV = field_.OriginV() + static_cast<double>(j) * field_.TileSize();
    // Local coordinates start afresh at each tile. Otherwise they run from the grid's origin, so a
    // texture repeated over the ground continues across tile borders.
    const double startS = look.localTexCoords ? 0.0 : cornerU * look.texPerStepS;
    const double startT = look.localTexCoords ? 0.0 : cornerV * look.texPerStepT;
    const double stepsPerTexel = 1.0 / image_.layout.texelsPerStep;
    columns_.resize(static_cast<std::size_t>(perTile_));
    rows_.resize(static_cast<std::size_t>(perTile_));
    for (int k = 0; k < perTile_; ++k) {
      // Far texel k covers the grid steps [a, b) of the tile. These steps times texPerStep are
      // texture coordinates, and those times the bitmap's size are texels. With 0.5 texels per
      // step, k = 1 covers steps [2, 4).
      const double a = k * stepsPerTexel, b = (k + 1) * stepsPerTexel;
      const double w = bitmap.Width(), h = bitmap.Height();
      columns_[static_cast<std::size_t>(k)] = FootprintOf((startS + a * look.texPerStepS) * w,
                                                          (startS + b * look.texPerStepS) * w, bitmap.Width(),
                                                          RepeatsAlongS(texture));
      rows_[static_cast<std::size_t>(k)] = FootprintOf((startT + a * look.texPerStepT) * h,
                                                       (startT + b * look.texPerStepT) * h, bitmap.Height(),
                                                       RepeatsAlongT(texture));
    }
    const bool modulate = paint.texture == ShaderTextureMode::kModulate;
    for (int y = 0; y < perTile_; ++y)
      for (int x = 0; x < perTile_; ++x) {
        double b = 0, g = 0, r = 0, weight = 0;
        for (const auto& [row, rowWeight] : rows_[static_cast<std::size_t>(y)]) {
          const std::uint8_t* line = bitmap.ScanLine(row);
          for (const auto& [column, columnWeight] : columns_[static_cast<std::size_t>(x)]) {
            const std::uint8_t* texel = line + 3 * column;
            const double w = rowWeight * columnWeight;
            // Bitmap bytes are blue, green, red; Put writes red, green, blue.
            b += w * texel[0];
            g += w * texel[1];
            r += w * texel[2];
            weight += w;
          }
        }
        // Each footprint holds at least one texel of positive weight, so the weight is positive
        // here for a texture with pixels.
        const double scale = 1.0 / weight;
        const TColorVector& c = paint.colour;
        Put(i, j, x, y,
            {r * scale * (modulate ? c.red : 1.0f), g * scale * (modulate ? c.green : 1.0f),
             b * scale * (modulate ? c.blue : 1.0f)});
      }
  }

 private:
  struct Rgb {
    double r, g, b;
  };

  void Put(int i, int j, int x, int y, const Rgb& c) {
    // The tile's square starts perTile_ texels per tile into the image, in both directions.
    const std::size_t row = static_cast<std::size_t>(j) * perTile_ + y;
    const std::size_t column = static_cast<std::size_t>(i) * perTile_ + x;
    std::uint8_t* texel = image_.rgb.data() + 3 * (row * image_.layout.width + column);
    texel[0] = Channel(c.r);
    texel[1] = Channel(c.g);
    texel[2] = Channel(c.b);
  }

  void Fill(int i, int j, const Rgb& c) {
    for (int y = 0; y < perTile_; ++y)
      for (int x = 0; x < perTile_; ++x) Put(i, j, x, y, c);
  }

  const TerrainField& field_;
  FarFieldImage& image_;
  const TColorVector emission_;
  const int perTile_;  // far texels along a tile's side
  std::vector<Footprint> columns_, rows_;
};

}  // namespace

FarFieldLayout FarFieldLayoutOf(const TerrainField& field, int mostSide) {
  if (field.Empty() || !field.AllLoaded() || mostSide < 1) return {};
  const long long widest = std::max(field.SpanU(), field.SpanV());
  // Texels per step as 2^exponent; at least one texel per tile.
  int exponent = Log2(kFarFieldMostTexelsPerStep);
  // Starts at log2(kFarFieldMostTexelsPerStep) and halves the density while the longer side
  // exceeds mostSide, but never below one texel per tile. For a widest span of 4096 steps and
  // mostSide 8192: 16384 is too many, so 2 texels per step give 8192.
  while (std::ldexp(static_cast<double>(widest), exponent) > mostSide && exponent > -Log2(field.TileSize()))
    --exponent;
  const double perStep = std::ldexp(1.0, exponent);
  // Even one texel per tile is too large: a span of 4,194,304 steps with 256 steps per tile needs
  // 16384 texels, over 8192.
  if (widest * perStep > mostSide) return {};
  FarFieldLayout layout;
  layout.texelsPerStep = perStep;
  layout.width = static_cast<int>(field.SpanU() * perStep);
  layout.height = static_cast<int>(field.SpanV() * perStep);
  return layout;
}

FarFieldImage MakeFarFieldImage(const TerrainField& field, const FarFieldLayout& layout,
                                const TColorVector& rendererEmission) {
  FarFieldImage image;
  // A layout that no longer matches the field's spans yields an empty image.
  if (layout.Empty() || field.Empty() || layout.width != field.SpanU() * layout.texelsPerStep ||
      layout.height != field.SpanV() * layout.texelsPerStep)
    return image;
  image.layout = layout;
  image.rgb.assign(static_cast<std::size_t>(layout.width) * layout.height * 3, 0);
  FarFieldPainter painter(field, image, rendererEmission);
  for (int j = 0; j < field.TilesV(); ++j)
    for (int i = 0; i < field.TilesU(); ++i) painter.PaintTile(i, j);
  return image;
}

}  // namespace platform::gl
