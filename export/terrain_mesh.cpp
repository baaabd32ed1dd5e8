#include "export/terrain_mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "export/height_field_simplifier.h"
#include "export/large_buffer.h"
#include "landscape/both_cores.h"
#include "landscape/memory_budget.h"
#include "landscape/progress.h"

namespace exporting {
namespace {

// Cells a side of the pieces a large grid is simplified in first: small
// enough for the caches, which makes the simplification several times faster
// than on the whole grid at once.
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

// A grid step count (i or j) or a height in the frame: times the axis's
// scale, formed at extended precision.
float InFrame(long double value, double scale) { return static_cast<float>(value * static_cast<long double>(scale)); }

// Keeps the vertices the indices use, in their order, and renumbers the
// indices; returns the kept vertices' former numbers.
std::vector<std::uint32_t> DropUnusedVertices(TerrainMesh& mesh) {
  const std::size_t count = mesh.VertexCount();
  constexpr std::uint32_t kUnused = 0xFFFFFFFFu;
  std::vector<std::uint32_t> renumbered(count, kUnused), kept;
  for (const std::uint32_t v : mesh.Indices) renumbered[v] = 0;
  std::uint32_t next = 0;
  for (std::size_t v = 0; v < count; ++v) {
    if (renumbered[v] == kUnused) continue;
    renumbered[v] = next;
    kept.push_back(static_cast<std::uint32_t>(v));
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
  return kept;
}

// The grid point of each vertex numbered j x side + i.
std::vector<GridPoint> GridPoints(const std::vector<std::uint32_t>& numbers, int side) {
  std::vector<GridPoint> points(numbers.size());
  for (std::size_t v = 0; v < numbers.size(); ++v)
    points[v] = {static_cast<std::int32_t>(numbers[v] % static_cast<std::uint32_t>(side)),
                 static_cast<std::int32_t>(numbers[v] / static_cast<std::uint32_t>(side))};
  return points;
}

// Triangles first .. last - 1 of a grid of side points, numbered j x side + i:
// two a cell, the cells row by row, each split along the diagonal from (i, j)
// to (i + 1, j + 1), counter-clockwise seen from above; three indices a
// triangle, from index on.
void GridTriangles(int side, std::size_t first, std::size_t last, std::uint32_t* index) {
  if (side < 2 || first >= last) return;
  const std::size_t cellsPerRow = static_cast<std::size_t>(side) - 1;
  std::size_t i = first / 2 % cellsPerRow, j = first / 2 / cellsPerRow;
  bool upper = first % 2 == 1;  // the cell's second triangle
  for (std::size_t t = first; t < last; ++t) {
    const std::uint32_t a = static_cast<std::uint32_t>(j * side + i);  // (i, j)
    const std::uint32_t d = a + static_cast<std::uint32_t>(side);     // (i, j + 1)
    const std::uint32_t c = d + 1;                                    // (i + 1, j + 1)
    if (upper) {
      *index++ = a, *index++ = d, *index++ = c;
      upper = false;
      if (++i == cellsPerRow) i = 0, ++j;
    } else {
      *index++ = a, *index++ = c, *index++ = a + 1;  // (i + 1, j)
      upper = true;
    }
  }
}

// Every cell's triangles.
void GridIndices(int side, std::uint32_t* index) {
  const std::size_t cells = static_cast<std::size_t>(side - 1) * static_cast<std::size_t>(side - 1);
  GridTriangles(side, 0, 2 * cells, index);
}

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
    std::vector<std::uint32_t> indices(6 * kPieceCells * kPieceCells), simplified(indices.size()), numbers(s * s);
    GridIndices(s, indices.data());
    std::iota(numbers.begin(), numbers.end(), 0u);
    const std::vector<GridPoint> points = GridPoints(numbers, s);
    HeightFieldSimplifier simplifier;
    for (int piece; !stop.stop_requested() && (piece = next.fetch_add(1)) < pieces;) {
      const int i0 = piece % perSide * kPieceCells, j0 = piece / perSide * kPieceCells;
      for (int j = 0; j < s; ++j)
        std::copy_n(&mesh.Positions[3 * (static_cast<std::size_t>(j0 + j) * side + i0)], 3 * s, &positions[3 * j * s]);
      const std::size_t count = simplifier.Simplify(simplified.data(), indices.data(), indices.size(),
                                                    positions.data(), points.data(), s * s, s, pieceBudget);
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

void MeshArrays::Vertices(std::size_t first, std::size_t last, float* positions, float* normals,
                          float* texCoords) const {
  if (first >= last) return;
  if (positions) std::copy(&mesh_.Positions[3 * first], &mesh_.Positions[3 * last], positions);
  if (normals) std::copy(&mesh_.Normals[3 * first], &mesh_.Normals[3 * last], normals);
  if (texCoords) std::copy(&mesh_.TexCoords[2 * first], &mesh_.TexCoords[2 * last], texCoords);
}

void MeshArrays::Triangles(std::size_t first, std::size_t last, std::uint32_t* indices) const {
  if (first < last) std::copy(&mesh_.Indices[3 * first], &mesh_.Indices[3 * last], indices);
}

void MeshArrays::PositionBounds(float lowest[3], float highest[3]) const {
  for (int k = 0; k < 3; ++k) lowest[k] = std::numeric_limits<float>::infinity(), highest[k] = -lowest[k];
  for (std::size_t k = 0; k < mesh_.Positions.size(); ++k) {
    lowest[k % 3] = std::min(lowest[k % 3], mesh_.Positions[k]);
    highest[k % 3] = std::max(highest[k % 3], mesh_.Positions[k]);
  }
}

GridMeshSource::GridMeshSource(const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic,
                               bool texCoords)
    : heights_(heights), normals_(heights, frame, cyclic), frame_(frame), texCoords_(texCoords), side_(heights.Side()) {}

std::size_t GridMeshSource::VertexCount() const {
  return static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_);
}

std::size_t GridMeshSource::TriangleCount() const { return GridTriangleCount(side_); }

void GridMeshSource::Vertices(std::size_t first, std::size_t last, float* positions, float* normals,
                              float* texCoords) const {
  if (first >= last) return;
  const long double lastPoint = side_ > 1 ? side_ - 1 : 1;
  std::size_t i = first % side_, j = first / side_;
  float z = InFrame(j, frame_.Z), v = static_cast<float>(j / lastPoint);
  for (std::size_t k = first; k < last; ++k) {
    if (positions) {
      *positions++ = InFrame(i, frame_.X);
      *positions++ = InFrame(heights_[i][j], frame_.Y);
      *positions++ = z;
    }
    if (normals) {
      normals_.At(static_cast<int>(i), static_cast<int>(j), normals);
      normals += 3;
    }
    if (texCoords) {
      *texCoords++ = static_cast<float>(i / lastPoint);
      *texCoords++ = v;
    }
    if (++i == static_cast<std::size_t>(side_)) {
      i = 0, ++j;
      z = InFrame(j, frame_.Z), v = static_cast<float>(j / lastPoint);
    }
  }
}

void GridMeshSource::Triangles(std::size_t first, std::size_t last, std::uint32_t* indices) const {
  GridTriangles(side_, first, last, indices);
}

void GridMeshSource::PositionBounds(float lowest[3], float highest[3]) const {
  for (int k = 0; k < 3; ++k) lowest[k] = std::numeric_limits<float>::infinity(), highest[k] = -lowest[k];
  // Every vertex's x is one of the columns' and its z one of the rows', so the
  // bounds of the whole mesh are those of a column, a row and the heights.
  for (int n = 0; n < side_; ++n) {
    const float x = InFrame(n, frame_.X);
    const float z = InFrame(n, frame_.Z);
    lowest[0] = std::min(lowest[0], x), highest[0] = std::max(highest[0], x);
    lowest[2] = std::min(lowest[2], z), highest[2] = std::max(highest[2], z);
  }
  for (int i = 0; i < side_; ++i) {
    for (int j = 0; j < side_; ++j) {
      const float y = InFrame(heights_[i][j], frame_.Y);
      lowest[1] = std::min(lowest[1], y), highest[1] = std::max(highest[1], y);
    }
  }
}

TerrainMesh GridMesh(const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic, bool texCoords) {
  const GridMeshSource source(heights, frame, cyclic, texCoords);
  const int side = heights.Side();
  TerrainMesh mesh;
  SizeFor(mesh.Positions, 3 * source.VertexCount());
  SizeFor(mesh.Normals, 3 * source.VertexCount());
  if (texCoords) SizeFor(mesh.TexCoords, 2 * source.VertexCount());
  SizeFor(mesh.Indices, 3 * source.TriangleCount());

  // Rows of points on both cores, band by band, each band's yields after it.
  landscape::InBandsOnBothCores(
      side - 1, kMeshRowsPerBand,
      [&](int first, int end) {
        const std::size_t v0 = static_cast<std::size_t>(first) * side, v1 = static_cast<std::size_t>(end) * side;
        source.Vertices(v0, v1, &mesh.Positions[3 * v0], &mesh.Normals[3 * v0],
                        texCoords ? &mesh.TexCoords[2 * v0] : nullptr);
        // The cells below these rows of points.
        const std::size_t trianglesPerRow = 2 * static_cast<std::size_t>(side - 1);
        const std::size_t t0 = static_cast<std::size_t>(first) * trianglesPerRow;
        const std::size_t t1 = static_cast<std::size_t>(std::min(end, side - 1)) * trianglesPerRow;
        source.Triangles(t0, t1, mesh.Indices.data() + 3 * t0);
      },
      [](int first, int end) { landscape::YieldToUserInterfaceTimes(end - first); });

  mesh.GridSide = side;
  return mesh;
}

void SimplifyMesh(TerrainMesh& mesh, std::size_t maxTriangles) {
  const int side = mesh.GridSide;
  if (side < 2) throw std::invalid_argument("only a full grid mesh is simplified as a height field");
  if (mesh.TriangleCount() <= maxTriangles) return;
  if ((side - 1) % kPieceCells == 0 && (side - 1) / kPieceCells >= 2) SimplifyPieces(mesh, side, maxTriangles);
  mesh.GridSide = 0;
  const std::vector<GridPoint> points = GridPoints(DropUnusedVertices(mesh), side);
  std::vector<std::uint32_t> simplified;
  SizeFor(simplified, mesh.Indices.size());
  const std::size_t count =
      HeightFieldSimplifier().Simplify(simplified.data(), mesh.Indices.data(), mesh.Indices.size(),
                                       mesh.Positions.data(), points.data(), points.size(), side, maxTriangles,
                                       [] { landscape::YieldToUserInterface(); });
  if (count / 3 > maxTriangles)
    throw std::runtime_error("the mesh cannot be simplified to " + std::to_string(maxTriangles) +
                             " triangles without moving its border (it keeps " + std::to_string(count / 3) + ")");
  simplified.resize(count);
  mesh.Indices.swap(simplified);
  DropUnusedVertices(mesh);
}

}  // namespace exporting
