/*
 * Places one grid point of a terrain piece the way the vertex stage does. It takes the grid
 * position from the piece's node and level and the height from the field, then morphs the point
 * toward the coarser grid by an amount that grows with distance from the eye.
 */
#include "vertex_placement.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/terrain_shaders.h"

namespace render_test {

using namespace platform::gl;

PlacedVertex PlaceVertex(const FramePlan& plan, const Piece& p, int a, int b, const TerrainField& field) {
  const float step = static_cast<float>(1 << p.level);
  const float nodeU = static_cast<float>(p.nodeU - plan.shiftU), nodeV = static_cast<float>(p.nodeV - plan.shiftV);
  const float gu = static_cast<float>(p.offsetA + a), gv = static_cast<float>(p.offsetB + b);
  // Grid position in shifted coordinates: at level 2 (step 4), with node 8 and offset plus index
  // 3, pu is 8 + 3 * 4 = 20.
  float pu = nodeU + gu * step, pv = nodeV + gv * step;
  auto heightAt = [&](float u, float v) {
    return static_cast<float>(
        field.Height(static_cast<long long>(u) + plan.shiftU, static_cast<long long>(v) + plan.shiftV));
  };
  float h = heightAt(pu, pv);
  const float ex = static_cast<float>(plan.eye.x), ez = static_cast<float>(plan.eye.z);
  const float ax = static_cast<float>(plan.frame.axis.x), az = static_cast<float>(plan.frame.axis.z);
  const float gapSquared = static_cast<float>(plan.eyeGap * plan.eyeGap);
  const float dx = pu * ax - ex, dz = pv * az - ez;
  const float distance = std::sqrt(dx * dx + dz * dz + gapSquared);
  const VertexMorph morph = VertexMorphOf(plan.levels[static_cast<std::size_t>(p.level)]);
  const float k = std::clamp((distance - morph.start) * morph.inverseLength, 0.0f, 1.0f);
  // Parity of each grid index, 0 or 1 even for negatives: gu -1 gives -1 - 2 * (-1) = 1.
  const float oddU = gu - 2.0f * std::floor(gu * 0.5f), oddV = gv - 2.0f * std::floor(gv * 0.5f);
  if (k > 0 && oddU + oddV > 0) {
    const float below = heightAt(pu - oddU * step, pv - oddV * step);
    h = h + (below - h) * k;
    pu = pu - oddU * (step * k);
    pv = pv - oddV * (step * k);
  }
  return {pu, pv, h};
}

}  // namespace render_test
