/*
 * Counts import faults and measures height error for the checks declared in mesh_checks.h, with no
 * state kept between calls. FaultsOf takes each triangle's normal from the cross product of two
 * edges in double precision, then finds repeated triangles through sorted corner sets and crowded
 * edges through a map of edge uses. HeightErrorOf maps each vertex back to its grid point and
 * rasterizes every triangle over the grid with integer barycentric weights. It then compares the
 * height this gives at each point with the full map.
 */
#include "mesh_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace mesh_checks {

MeshFaults FaultsOf(const exporting::TerrainMesh& mesh) {
  MeshFaults faults;
  std::set<std::array<std::uint32_t, 3>> seen;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> edgeUses;
  for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const std::uint32_t* c = &mesh.Indices[3 * t];
    const float* p[3] = {&mesh.Positions[3 * c[0]], &mesh.Positions[3 * c[1]], &mesh.Positions[3 * c[2]]};
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) e1[k] = double(p[1][k]) - p[0][k], e2[k] = double(p[2][k]) - p[0][k];
    // The sign of the y component gives the winding seen from above: negative is the clockwise
    // case the header calls turned over.
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[1] < 0) ++faults.TurnedOver;
    if (n[1] == 0) ++faults.NoGround;
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) ++faults.NoArea;
    std::array<std::uint32_t, 3> corners{c[0], c[1], c[2]};
    // Sorting makes a repeat match whatever order or winding its corners are listed in.
    std::sort(corners.begin(), corners.end());
    if (!seen.insert(corners).second) ++faults.Repeated;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = c[k], b = c[(k + 1) % 3];
      // Keying an edge with the smaller index first counts both directions as one edge.
      ++edgeUses[{std::min(a, b), std::max(a, b)}];
    }
  }
  for (const auto& [edge, uses] : edgeUses)
    if (uses > 2) ++faults.CrowdedEdges;
  return faults;
}

HeightError HeightErrorOf(const exporting::TerrainMesh& mesh, const landscape::tMapOfSingle& heights,
                          const exporting::AxisScale& frame) {
  const int side = heights.Side();
  // The simplified surface's height at each grid point, from the triangle
  // that covers it (on a shared edge both give the same).
  std::vector<double> surface(static_cast<std::size_t>(side) * side, std::nan(""));
  struct Corner {
    long long i, j;
    double h;
  };
  auto corner = [&](std::uint32_t v) {
    // Dividing by the frame's scales and rounding gives back the grid indices (i from x, j from
    // z); the height comes from the full map, not from the mesh's y.
    const long long i = std::llround(mesh.Positions[3 * v] / frame.X);
    const long long j = std::llround(mesh.Positions[3 * v + 2] / frame.Z);
    return Corner{i, j, heights[static_cast<int>(i)][static_cast<int>(j)]};
  };
  // Twice the signed area of a, b and (i, j); e.g. a=(0,0), b=(0,1), c=(1,0) gives whole = 1·1 −
  // 0·0 = 1, and the three weights sum to whole.
  auto area = [](const Corner& a, const Corner& b, long long i, long long j) {
    return (b.j - a.j) * (i - a.i) - (b.i - a.i) * (j - a.j);
  };
  for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const Corner a = corner(mesh.Indices[3 * t]), b = corner(mesh.Indices[3 * t + 1]),
                 c = corner(mesh.Indices[3 * t + 2]);
    const long long whole = area(a, b, c.i, c.j);
    if (whole == 0) continue;
    for (long long i = std::min({a.i, b.i, c.i}); i <= std::max({a.i, b.i, c.i}); ++i)
      for (long long j = std::min({a.j, b.j, c.j}); j <= std::max({a.j, b.j, c.j}); ++j) {
        const long long wa = area(b, c, i, j), wb = area(c, a, i, j), wc = area(a, b, i, j);
        // A point counts as covered, edges included, unless its weights have opposite signs, so
        // this holds for either winding.
        if ((wa < 0 || wb < 0 || wc < 0) && (wa > 0 || wb > 0 || wc > 0)) continue;  // outside
        surface[static_cast<std::size_t>(j) * side + i] = (wa * a.h + wb * b.h + wc * c.h) / whole;
      }
  }
  HeightError error;
  double sum = 0;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double d = std::fabs(surface[static_cast<std::size_t>(j) * side + i] - heights[i][j]);
      // An uncovered point stays NaN, so Largest becomes infinite and stays so, as max with
      // infinity is infinity; the NaN also carries into the sum.
      error.Largest = std::isnan(d) ? INFINITY : std::max(error.Largest, d);  // a point left uncovered
      sum += d * d;
    }
  error.RootMeanSquare = std::sqrt(sum / (static_cast<double>(side) * side));
  return error;
}

}  // namespace mesh_checks
