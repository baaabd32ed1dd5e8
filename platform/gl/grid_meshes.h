#pragma once
// The shared grid meshes every piece of the ground is drawn with: one square
// mesh of m x m quads for each m = 1, 2, 4 .. the node grid, with vertices at
// whole grid points (a, b), 0 <= a, b <= m. Each quad is split along the
// diagonal from (a, b) to (a + 1, b + 1), the split the ground height under the
// camera follows (TerrainField::GroundHeight).
#include <QOpenGLFunctions_3_3_Core>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gl {

// The meshes as plain arrays, for upload (and for checking without a context).
struct GridMeshData {
  std::vector<float> points;            // a, b of every vertex, mesh after mesh
  std::vector<std::uint16_t> indices;   // three vertices per triangle
  // Where the mesh of 2^k x 2^k quads lies in indices: first index and count.
  std::vector<std::size_t> firstIndex;
  std::vector<int> indexCount;
};

// nodeGrid: a power of two of at least 1, small enough that every vertex has a
// 16-bit index (at most 128).
GridMeshData MakeGridMeshes(int nodeGrid);

// The meshes in vertex and index buffers behind one vertex array (attribute 0:
// the grid point). Owns its GL objects; create, use and destroy it with the
// context current.
class GridMeshes {
 public:
  explicit GridMeshes(QOpenGLFunctions_3_3_Core& gl);
  ~GridMeshes();
  GridMeshes(const GridMeshes&) = delete;
  GridMeshes& operator=(const GridMeshes&) = delete;

  // Makes the meshes up to nodeGrid quads per side, unless they are already.
  void Prepare(int nodeGrid);
  void Bind();
  void Release();
  // Draws the mesh of quads x quads (a power of two up to the node grid) with
  // the bound program.
  void Draw(int quads);

 private:
  QOpenGLFunctions_3_3_Core& gl_;
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  int nodeGrid_ = 0;
  std::vector<std::size_t> firstIndex_;
  std::vector<int> indexCount_;
};

}  // namespace platform::gl
