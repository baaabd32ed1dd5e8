#pragma once
// The landscape as a triangle mesh for 3D packages and game engines: one
// vertex per map point, two triangles per grid cell, and its simplification to
// a triangle budget.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/axis_scale.h"
#include "export/mesh_normals.h"
#include "landscape/maps.h"

namespace exporting {

struct TerrainMesh {
  std::vector<float> Positions;         // x, y, z per vertex
  std::vector<float> Normals;           // unit length, x, y, z per vertex
  std::vector<float> TexCoords;         // u, v per vertex (v = 0 at the picture's top); empty without a texture
  std::vector<std::uint32_t> Indices;  // three per triangle, counter-clockwise seen from above
  int GridSide = 0;  // points a side while the mesh is GridMesh's full grid, else 0

  std::size_t VertexCount() const { return Positions.size() / 3; }
  std::size_t TriangleCount() const { return Indices.size() / 3; }
};

// A mesh's arrays, a range at a time, for the writers of mesh files: either a
// TerrainMesh's (MeshArrays) or a full grid's, formed from the maps as the
// writer goes (GridMeshSource), which never holds the whole mesh (at depth 12
// that would be about a gigabyte, and at every depth its fresh memory costs
// more than forming it).
class MeshSource {
 public:
  virtual ~MeshSource() = default;
  virtual std::size_t VertexCount() const = 0;
  virtual std::size_t TriangleCount() const = 0;
  virtual bool Textured() const = 0;
  // Vertices first .. last - 1 into each of the arrays given (positions and
  // normals 3 floats a vertex, texture coordinates 2); a null array is left
  // out. texCoords must be null when the mesh is not textured.
  virtual void Vertices(std::size_t first, std::size_t last, float* positions, float* normals,
                        float* texCoords) const = 0;
  // The indices of triangles first .. last - 1, three a triangle.
  virtual void Triangles(std::size_t first, std::size_t last, std::uint32_t* indices) const = 0;
  // The smallest and largest x, y and z of the positions (for a mesh without
  // vertices, positive and negative infinity).
  virtual void PositionBounds(float lowest[3], float highest[3]) const = 0;
};

// The arrays of mesh, which must outlive it.
class MeshArrays final : public MeshSource {
 public:
  explicit MeshArrays(const TerrainMesh& mesh) : mesh_(mesh) {}
  std::size_t VertexCount() const override { return mesh_.VertexCount(); }
  std::size_t TriangleCount() const override { return mesh_.TriangleCount(); }
  bool Textured() const override { return !mesh_.TexCoords.empty(); }
  void Vertices(std::size_t first, std::size_t last, float* positions, float* normals,
                float* texCoords) const override;
  void Triangles(std::size_t first, std::size_t last, std::uint32_t* indices) const override;
  void PositionBounds(float lowest[3], float highest[3]) const override;

 private:
  const TerrainMesh& mesh_;
};

// The mesh of a height map: vertex (i, j) at (i x frame.X, h x frame.Y,
// j x frame.Z), numbered j x side + i, singles formed at extended precision;
// its normal MeshNormals' in that frame (cyclic: the landscape's edges
// repeat); with texCoords, (i / (side - 1), j / (side - 1)) over a picture
// whose column is the first index. Each cell is split along its diagonal from
// (i, j) to (i + 1, j + 1), as the landscape interpolates its heights. Throws
// std::bad_alloc when the mesh does not fit in memory. The rows are formed on
// both cores, band by band; the calling thread yields once per row of points,
// a band's after it.
TerrainMesh GridMesh(const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic, bool texCoords);

// The triangles of a grid of side x side points: two per cell.
constexpr std::size_t GridTriangleCount(int side) {
  return side > 1 ? 2 * static_cast<std::size_t>(side - 1) * static_cast<std::size_t>(side - 1) : 0;
}

// GridMesh's mesh, formed a range at a time from the heights (which must
// outlive it) as it is asked for: the same values, never held whole. Reads
// only, so two threads may ask at once.
class GridMeshSource final : public MeshSource {
 public:
  GridMeshSource(const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic, bool texCoords);
  std::size_t VertexCount() const override;
  std::size_t TriangleCount() const override;
  bool Textured() const override { return texCoords_; }
  void Vertices(std::size_t first, std::size_t last, float* positions, float* normals,
                float* texCoords) const override;
  void Triangles(std::size_t first, std::size_t last, std::uint32_t* indices) const override;
  void PositionBounds(float lowest[3], float highest[3]) const override;

 private:
  const landscape::tMapOfSingle& heights_;
  MeshNormals normals_;
  AxisScale frame_;
  bool texCoords_;
  int side_;
};

// Simplifies GridMesh's full grid to at most maxTriangles triangles as a
// height field (height_field_simplifier.h): no point moves, and seen from
// above the triangles still cover the map once, none turned over, without
// area, repeated or sharing an edge with more than one other. No vertex of the
// outer border moves or comes out (so a cyclic landscape's opposite edges
// still match). Drops the vertices no longer used, keeping the others in
// order. A large grid is first simplified piece by piece on both cores, each
// piece's border kept, to a little more than the budget, and then as a whole.
// A mesh within the budget is left as it is. The result depends on nothing but
// the mesh and the budget. Yields between pieces and between passes over the
// whole. Throws std::invalid_argument for a mesh that is not a full grid, and
// std::runtime_error when the border alone needs more triangles than the
// budget allows (a border of B vertices needs at least B - 2).
void SimplifyMesh(TerrainMesh& mesh, std::size_t maxTriangles);

}  // namespace exporting
