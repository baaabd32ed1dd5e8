/*
 * Builds the shared square grid meshes on the CPU, uploads them once per node grid size into one
 * vertex array with its two buffers, and draws one mesh by its quads per side. MakeGridMeshes
 * appends every mesh to the same point and index arrays and records where each mesh's indices
 * start and how many there are. Prepare must run, and Bind must be called, before Draw.
 */
#include "platform/gl/grid_meshes.h"

#include "platform/gl/int_math.h"

namespace platform::gl {

GridMeshData MakeGridMeshes(int nodeGrid) {
  GridMeshData d;
  for (int m = 1; m <= nodeGrid; m *= 2) {
    // Vertices already stored (two floats each). All meshes share one vertex buffer, so this
    // mesh's indices are offset by it.
    const auto base = static_cast<std::uint16_t>(d.points.size() / 2);
    for (int b = 0; b <= m; ++b)
      for (int a = 0; a <= m; ++a) {
        d.points.push_back(static_cast<float>(a));
        d.points.push_back(static_cast<float>(b));
      }
    // Recorded before this mesh's triangles are appended, so it is this mesh's first index.
    d.firstIndex.push_back(d.indices.size());
    auto at = [&](int a, int b) { return static_cast<std::uint16_t>(base + b * (m + 1) + a); };
    for (int b = 0; b < m; ++b)
      for (int a = 0; a < m; ++a) {
        d.indices.insert(d.indices.end(), {at(a, b), at(a + 1, b), at(a + 1, b + 1)});
        d.indices.insert(d.indices.end(), {at(a, b), at(a + 1, b + 1), at(a, b + 1)});
      }
    // Six indices per quad, e.g. m = 2 gives 24.
    d.indexCount.push_back(6 * m * m);
  }
  return d;
}

GridMeshes::GridMeshes(QOpenGLFunctions_3_3_Core& gl) : gl_(gl) {
  gl_.glGenVertexArrays(1, &vao_);
  gl_.glGenBuffers(1, &vertexBuffer_);
  gl_.glGenBuffers(1, &indexBuffer_);
}

GridMeshes::~GridMeshes() {
  gl_.glDeleteBuffers(1, &indexBuffer_);
  gl_.glDeleteBuffers(1, &vertexBuffer_);
  gl_.glDeleteVertexArrays(1, &vao_);
}

void GridMeshes::Prepare(int nodeGrid) {
  if (nodeGrid == nodeGrid_) return;
  const GridMeshData d = MakeGridMeshes(nodeGrid);
  // The element array binding is part of the vertex array's state, so the vertex array is bound
  // before the index buffer is bound.
  gl_.glBindVertexArray(vao_);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.points.size() * sizeof(float)), d.points.data(),
                   GL_STATIC_DRAW);
  gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint16_t)),
                   d.indices.data(), GL_STATIC_DRAW);
  gl_.glEnableVertexAttribArray(0);
  gl_.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gl_.glBindVertexArray(0);
  firstIndex_ = d.firstIndex;
  indexCount_ = d.indexCount;
  nodeGrid_ = nodeGrid;
}

void GridMeshes::Bind() { gl_.glBindVertexArray(vao_); }

void GridMeshes::Release() { gl_.glBindVertexArray(0); }

void GridMeshes::Draw(int quads) {
  // Meshes are stored for m = 1, 2, 4 .., so quads = 2^k is mesh k: quads 4 is the third mesh.
  const auto mesh = static_cast<std::size_t>(Log2(quads));
  gl_.glDrawElements(GL_TRIANGLES, indexCount_[mesh], GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(firstIndex_[mesh] * sizeof(std::uint16_t)));
}

}  // namespace platform::gl
