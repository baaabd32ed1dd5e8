#include "export/terrain_mesh.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

#include "export/large_buffer.h"
#include "landscape/both_cores.h"
#include "landscape/memory_budget.h"
#include "landscape/progress.h"

namespace exporting {
namespace {

// Cells a side of the pieces a large grid is simplified in first: small
// enough for the caches, which makes meshoptimizer several times faster than on
// the whole grid at once.
constexpr int kPieceCells = 64;
// The pieces keep this many times the budget together, so that the pass over
// the whole mesh still chooses where the detail goes, and simplifies the seams
// between the pieces.
constexpr double kPieceShare = 1.5;
// Rows of points a band of the grid mesh holds, formed on both cores.
constexpr int kMeshRowsPerBand = 64;

// Sizes v to count elements, refusing what the machine cannot hold first.
template <typename T>
void SizeFor(std::vector<T>& v, std::size_t count) {
  landscape::EnsureAllocatable(count, sizeof(T));
  ReserveLarge(v, count);
  v.resize(count);
}

// The normal n of the normal frame as a unit normal of the mesh frame: a
// surface stretched by s along an axis has its normals shrunk by s along it.
void MeshNormal(const platform::TVector4f& n, const AxisScale& frame, const AxisScale& normalFrame, float* out) {
  const double x = n.x * normalFrame.X / frame.X;
  const double y = n.y * normalFrame.Y / frame.Y;
  const double z = n.z * normalFrame.Z / frame.Z;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0) || !std::isfinite(length)) {
    out[0] = 0, out[1] = 1, out[2] = 0;  // no direction to keep: straight up
    return;
  }
  out[0] = static_cast<float>(x / length);
  out[1] = static_cast<float>(y / length);
  out[2] = static_cast<float>(z / length);
}

// Keeps the vertices the indices use, in their order, and renumbers the indices.
void DropUnusedVertices(TerrainMesh& mesh) {
  const std::size_t count = mesh.VertexCount();
  constexpr std::uint32_t kUnused = 0xFFFFFFFFu;
  std::vector<std::uint32_t> renumbered(count, kUnused);
  for (const std::uint32_t v : mesh.Indices) renumbered[v] = 0;
  std::uint32_t next = 0;
  for (std::size_t v = 0; v < count; ++v) {
    if (renumbered[v] == kUnused) continue;
    renumbered[v] = next;
    for (int k = 0; k < 3; ++k) {
      mesh.Positions[3 * next + k] = mesh.Positions[3 * v + k];
      mesh.Normals[3 * next + k] = mesh.Normals[3 * v + k];
    }
    if (!mesh.TexCoords.empty())
      for (int k = 0; k < 2; ++k) mesh.TexCoords[2 * next + k] = mesh.TexCoords[2 * v + k];
    ++next;
  }
  mesh.Positions.resize(3 * static_cast<std::size_t>(next));
  mesh.Normals.resize(3 * static_cast<std::size_t>(next));
  if (!mesh.TexCoords.empty()) mesh.TexCoords.resize(2 * static_cast<std::size_t>(next));
  for (std::uint32_t& v : mesh.Indices) v = renumbered[v];
}

// Simplifies the triangles of indices over positions towards maxTriangles
// without moving their border, into destination (room for indices.size()
// indices); returns the indices kept. No error limit: the budget alone decides
// how far the mesh is reduced.
std::size_t SimplifyKeepingBorder(std::uint32_t* destination, const std::vector<std::uint32_t>& indices,
                                  const float* positions, std::size_t vertexCount, std::size_t maxTriangles) {
  return meshopt_simplify(destination, indices.data(), indices.size(), positions, vertexCount, 3 * sizeof(float),
                          3 * maxTriangles, FLT_MAX, meshopt_SimplifyLockBorder, nullptr);
}

// The two triangles of each cell of rows first .. last - 1 of cells of a grid
// of side points, numbered j x side + i, split along the diagonal from (i, j)
// to (i + 1, j + 1), counter-clockwise seen from above; six indices a cell,
// from index on.
void GridIndexRows(int side, int first, int last, std::uint32_t* index) {
  for (int j = first; j < last; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      const std::uint32_t a = static_cast<std::uint32_t>(j) * side + i;  // (i, j)
      const std::uint32_t b = a + 1;                                    // (i + 1, j)
      const std::uint32_t d = a + side;                                 // (i, j + 1)
      const std::uint32_t c = d + 1;                                    // (i + 1, j + 1)
      *index++ = a, *index++ = c, *index++ = b;
      *index++ = a, *index++ = d, *index++ = c;
    }
  }
}

// Every cell's triangles.
void GridIndices(int side, std::uint32_t* index) { GridIndexRows(side, 0, side - 1, index); }

// Replaces the indices of a full grid of side points by those of its pieces
// of kPieceCells cells a side, each simplified on its own with its border
// kept, together to about kPieceShare times maxTriangles. The pieces are
// shared between this thread, which yields after each, and a helper; each
// piece's result is the same whichever thread makes it, and they are joined in
// piece order.
void SimplifyPieces(TerrainMesh& mesh, int side, std::size_t maxTriangles) {
  const int perSide = (side - 1) / kPieceCells;
  const int pieces = perSide * perSide;
  const std::size_t pieceBudget =
      static_cast<std::size_t>(std::ceil(kPieceShare * static_cast<double>(maxTriangles) / pieces));
  std::vector<std::vector<std::uint32_t>> kept(static_cast<std::size_t>(pieces));
  std::atomic<int> next{0};
  auto simplifyPieces = [&](const std::stop_token& stop, bool yields) {
    constexpr int s = kPieceCells + 1;  // points a side of a piece
    std::vector<float> positions(3 * s * s);
    std::vector<std::uint32_t> indices(6 * kPieceCells * kPieceCells), simplified(indices.size());
    GridIndices(s, indices.data());
    for (int piece; !stop.stop_requested() && (piece = next.fetch_add(1)) < pieces;) {
      const int i0 = piece % perSide * kPieceCells, j0 = piece / perSide * kPieceCells;
      for (int j = 0; j < s; ++j)
        std::copy_n(&mesh.Positions[3 * (static_cast<std::size_t>(j0 + j) * side + i0)], 3 * s, &positions[3 * j * s]);
      const std::size_t count = SimplifyKeepingBorder(simplified.data(), indices, positions.data(), s * s, pieceBudget);
      std::vector<std::uint32_t>& out = kept[static_cast<std::size_t>(piece)];
      out.resize(count);
      for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<std::uint32_t>(j0 + static_cast<int>(simplified[k]) / s) * side + i0 +
                 static_cast<int>(simplified[k]) % s;
      if (yields) landscape::YieldToUserInterface();
    }
  };
  landscape::ShareWithHelperThread([&](std::stop_token stop) { simplifyPieces(stop, false); },
                                   [&](std::stop_token stop) { simplifyPieces(stop, true); });
  std::size_t total = 0;
  for (const auto& piece : kept) total += piece.size();
  mesh.Indices.clear();
  mesh.Indices.reserve(total);
  for (const auto& piece : kept) mesh.Indices.insert(mesh.Indices.end(), piece.begin(), piece.end());
}

}  // namespace

TerrainMesh GridMesh(const landscape::tMapOfSingle& heights, const landscape::tMapOfVector& normals,
                     const AxisScale& frame, const AxisScale& normalFrame, bool texCoords) {
  const int side = heights.Side();
  if (normals.Side() != side) throw std::invalid_argument("the normal map does not match the height map");
  TerrainMesh mesh;
  const std::size_t points = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  const std::size_t cells = side > 1 ? static_cast<std::size_t>(side - 1) * static_cast<std::size_t>(side - 1) : 0;
  SizeFor(mesh.Positions, 3 * points);
  SizeFor(mesh.Normals, 3 * points);
  if (texCoords) SizeFor(mesh.TexCoords, 2 * points);
  SizeFor(mesh.Indices, 6 * cells);

  const long double last = side > 1 ? side - 1 : 1;
  // Rows of points on both cores, band by band, each band's yields after it.
  landscape::InBandsOnBothCores(
      side - 1, kMeshRowsPerBand,
      [&](int first, int end) {
        for (int j = first; j < end; ++j) {
          const float z = static_cast<float>(j * static_cast<long double>(frame.Z));
          const float v = static_cast<float>(j / last);
          for (int i = 0; i < side; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * side + i;
            mesh.Positions[3 * k] = static_cast<float>(i * static_cast<long double>(frame.X));
            mesh.Positions[3 * k + 1] = static_cast<float>(heights[i][j] * static_cast<long double>(frame.Y));
            mesh.Positions[3 * k + 2] = z;
            MeshNormal(normals[i][j], frame, normalFrame, &mesh.Normals[3 * k]);
            if (texCoords) {
              mesh.TexCoords[2 * k] = static_cast<float>(i / last);
              mesh.TexCoords[2 * k + 1] = v;
            }
          }
        }
        // The cells below these rows of points.
        const int cellsEnd = std::min(end, side - 1);
        if (first < cellsEnd)
          GridIndexRows(side, first, cellsEnd, &mesh.Indices[6 * static_cast<std::size_t>(first) * (side - 1)]);
      },
      [](int first, int end) { landscape::YieldToUserInterfaceTimes(end - first); });

  mesh.GridSide = side;
  return mesh;
}

void SimplifyMesh(TerrainMesh& mesh, std::size_t maxTriangles) {
  if (mesh.TriangleCount() <= maxTriangles) return;
  const int side = mesh.GridSide;
  if (side > 1 && (side - 1) % kPieceCells == 0 && (side - 1) / kPieceCells >= 2) {
    SimplifyPieces(mesh, side, maxTriangles);
    DropUnusedVertices(mesh);
  }
  mesh.GridSide = 0;
  std::vector<std::uint32_t> simplified;
  SizeFor(simplified, mesh.Indices.size());
  const std::size_t count = SimplifyKeepingBorder(simplified.data(), mesh.Indices, mesh.Positions.data(),
                                                  mesh.VertexCount(), maxTriangles);
  if (count / 3 > maxTriangles)
    throw std::runtime_error("the mesh cannot be simplified to " + std::to_string(maxTriangles) +
                             " triangles without moving its border (it keeps " + std::to_string(count / 3) + ")");
  simplified.resize(count);
  mesh.Indices.swap(simplified);
  DropUnusedVertices(mesh);
}

}  // namespace exporting
