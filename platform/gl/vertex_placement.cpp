/*
 * Repeats the vertex stage's placement of one grid point on the CPU. The position comes from the
 * node origin and the level step, the height from the field, and then the CDLOD morph pulls the
 * point toward the coarser grid by its distance from the eye. The node and the eye are moved by
 * the whole-period shift before the conversion to float.
 */
#include "platform/gl/vertex_placement.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {

PlacedVertex PlaceVertex(const Piece& p, int a, int b, const LodLevel& level, const TerrainField& field,
                         const TerrainFrame& frame, const Vec3& eye, long long shiftU, long long shiftV) {
  // This is the grid spacing at this level: level 3 gives steps of 8 field cells.
  const float step = static_cast<float>(1 << p.level);
  const float nodeU = static_cast<float>(p.nodeU - shiftU), nodeV = static_cast<float>(p.nodeV - shiftV);
  const float gu = static_cast<float>(p.offsetA + a), gv = static_cast<float>(p.offsetB + b);
  float pu = nodeU + gu * step, pv = nodeV + gv * step;
  auto heightAt = [&](float u, float v) {
    // Casts back to whole cells and adds the shift back, so the field is read at unshifted
    // coordinates.
    return static_cast<float>(field.Height(static_cast<long long>(u) + shiftU, static_cast<long long>(v) + shiftV));
  };
  float h = heightAt(pu, pv);
  const Vec3 shift = frame.SceneOf(static_cast<double>(shiftU), static_cast<double>(shiftV), 0);
  const float ex = static_cast<float>(eye.x - shift.x), ey = static_cast<float>(eye.y - shift.y),
              ez = static_cast<float>(eye.z - shift.z);
  const float ax = static_cast<float>(frame.axis.x), ay = static_cast<float>(frame.axis.y),
              az = static_cast<float>(frame.axis.z);
  const float dx = pu * ax - ex, dy = h * ay - ey, dz = pv * az - ez;
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const bool morphs = std::isfinite(level.morphStart) && level.morphEnd > level.morphStart;
  const float start = morphs ? static_cast<float>(level.morphStart) : 1e30f;
  const float scale = morphs ? static_cast<float>(1.0 / (level.morphEnd - level.morphStart)) : 0.0f;
  const float k = std::clamp((distance - start) * scale, 0.0f, 1.0f);
  // Each is 1 for an odd grid index and 0 for an even one, negatives included: gu = -3 gives -3 -
  // 2 * (-2) = 1.
  const float oddU = gu - 2.0f * std::floor(gu * 0.5f), oddV = gv - 2.0f * std::floor(gv * 0.5f);
  // Even-even points already lie on the coarser grid and stay put. An odd point slides k steps
  // back toward its even neighbour, and its height blends toward that neighbour's height.
  if (k > 0 && oddU + oddV > 0) {
    const float below = heightAt(pu - oddU * step, pv - oddV * step);
    h = h + (below - h) * k;
    pu = pu - oddU * (step * k);
    pv = pv - oddV * (step * k);
  }
  return {pu, pv, h};
}

}  // namespace platform::gl
