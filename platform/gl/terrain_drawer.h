#pragma once
// Draws the terrain renderer's ground with OpenGL 3.3 core: the CDLOD pieces
// chosen for the frame, each a range of one shared grid mesh, grouped by tile
// so that each tile's texture is bound once per frame, nearest groups first.
// Owns its GL objects; create and destroy it with the context current.
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <memory>
#include <vector>

#include "platform/gl/lod_levels.h"
#include "platform/gl/material_textures.h"
#include "platform/gl/node_selection.h"
#include "platform/gl/scene_state.h"
#include "platform/gl/terrain_field.h"
#include "platform/gl/terrain_frame.h"
#include "platform/gl/view_setup.h"

namespace platform::gl {

struct TerrainDrawStats {
  int triangles = 0;
  int pieces = 0;
  int textureBinds = 0;
};

class TerrainDrawer {
 public:
  // Builds the program and the meshes; throws std::runtime_error when the
  // shaders do not build.
  explicit TerrainDrawer(QOpenGLFunctions_3_3_Core& gl);
  ~TerrainDrawer();
  TerrainDrawer(const TerrainDrawer&) = delete;
  TerrainDrawer& operator=(const TerrainDrawer&) = delete;

  // Draws field as renderer's ground into the bound framebuffer (depth test on).
  // With lod false every node is drawn at full detail (for comparisons).
  // Throws std::runtime_error when the ground exceeds the graphics limits.
  TerrainDrawStats Draw(const TerrainField& field, TGLTerrainRenderer& renderer, const ViewSetup& view,
                        const TerrainFrame& frame, const TGLFog& fog, bool lod = true);

  // The pieces and level distances of the last frame.
  const std::vector<Piece>& LastPieces() const { return pieces_; }
  const std::vector<LodLevel>& LastLevels() const { return levels_; }

 private:
  struct Uniforms {
    int modelToClip, axis, eye, node, piece, texMap, heights, heightGrid, wraps;
    int texture, textureMode, color, fogOn, fogColor, fog;
  };

  void BuildMeshes(int nodeGrid);
  void UploadHeights(const TerrainField& field);

  QOpenGLFunctions_3_3_Core& gl_;
  std::unique_ptr<QOpenGLShaderProgram> program_;
  Uniforms u_{};
  MaterialTextures textures_;
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  int meshGrid_ = 0;
  // Index range of the m x m mesh, by log2(m).
  std::vector<GLsizei> meshIndexCount_;
  std::vector<std::size_t> meshIndexOffset_;
  GLuint heights_ = 0, heightsBuffer_ = 0;
  unsigned heightsVersion_ = 0;
  bool heightsValid_ = false;
  GLint maxBufferTexels_ = 0;
  // Reused from frame to frame.
  std::vector<Piece> pieces_;
  LodInputs lodInputs_;
  std::vector<LodLevel> levels_;
  std::vector<int> order_;
  std::vector<double> tileNearest_;
};

}  // namespace platform::gl
