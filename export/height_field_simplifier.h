#pragma once
// Simplification of a height field's triangle mesh: points of the grid are
// taken out one at a time, each onto a neighbour (the triangles around it take
// the neighbour in its place), cheapest first by Garland and Heckbert's
// quadric error. No point moves, and a point comes out only when every
// triangle it leaves keeps its corners counter-clockwise, with an area, seen
// from above: the triangles then still cover the ground exactly once, so none
// folds over, stands on edge, repeats another or shares an edge with more than
// one other. A general simplifier checks folds in 3D with a tolerance, which on
// a height field lets thin triangles turn over seen from above.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace exporting {

// A grid point's place: column I, row J.
struct GridPoint {
  std::int32_t I = 0, J = 0;
};

// Simplifies height-field meshes, keeping its working memory from one mesh to
// the next (many small ones come out of a large grid).
class HeightFieldSimplifier {
 public:
  HeightFieldSimplifier();
  ~HeightFieldSimplifier();
  HeightFieldSimplifier(const HeightFieldSimplifier&) = delete;
  HeightFieldSimplifier& operator=(const HeightFieldSimplifier&) = delete;

  // Simplifies the triangles of indices (indexCount / 3 of them, counter-
  // clockwise seen from above: +y up, x along I and z along J) towards
  // maxTriangles, into destination (room for indexCount indices); returns the
  // number of indices written. Vertex v stands at positions[3v .. 3v + 2] over
  // grid point points[v] of a grid of side points a side, whose square the
  // triangles must cover once, as the grid's own do; the points on its outer
  // border neither move nor come out. Stops early where no point can come out
  // any more. The result depends on nothing but the arguments. betweenPasses,
  // when given, runs after each pass over the mesh (a yield, say); what it
  // throws ends the simplification.
  std::size_t Simplify(std::uint32_t* destination, const std::uint32_t* indices, std::size_t indexCount,
                       const float* positions, const GridPoint* points, std::size_t vertexCount, int side,
                       std::size_t maxTriangles, const std::function<void()>& betweenPasses = {});

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

}  // namespace exporting
