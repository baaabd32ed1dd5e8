#pragma once
// Draws a frame plan of the terrain renderer's ground with OpenGL 3.3 core: the
// plan's pieces, each a range of one shared grid mesh, group after group, each
// group with its tile's material. Decides nothing about what is drawn (that is
// the frame plan's job); owns its GL objects: create and destroy it with the
// context current.
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <memory>

#include "platform/gl/frame_plan.h"
#include "platform/gl/grid_meshes.h"
#include "platform/gl/material_textures.h"
#include "platform/gl/scene_state.h"
#include "platform/gl/terrain_field.h"

namespace platform::gl {

struct TerrainDrawStats {
  int triangles = 0;
  int pieces = 0;
  int textureBinds = 0;
};

class TerrainDrawer {
 public:
  // Builds the program; throws std::runtime_error when the shaders do not build.
  explicit TerrainDrawer(QOpenGLFunctions_3_3_Core& gl);
  ~TerrainDrawer();
  TerrainDrawer(const TerrainDrawer&) = delete;
  TerrainDrawer& operator=(const TerrainDrawer&) = delete;

  // Draws plan, made from field, into the bound framebuffer (depth test on),
  // tiles without a material in renderer's own emission colour. Deletes the
  // textures renderer's material library released first. Throws
  // std::runtime_error when the ground exceeds the graphics limits.
  TerrainDrawStats Draw(const TerrainField& field, const FramePlan& plan, TGLTerrainRenderer& renderer,
                        const TGLFog& fog);

 private:
  struct Uniforms {
    int modelToClip, axis, eye, eyeGapSquared, node, piece, texMap, heights, heightGrid, wraps;
    int texture, textureMode, color, fogOn, fogColor, fog;
  };

  void UploadHeights(const TerrainField& field);
  void SetFrameUniforms(const TerrainField& field, const FramePlan& plan, const TGLFog& fog);
  // Binds the look of group's tile; true when a texture was bound.
  bool SetTileLook(const TileLook& look, const TGLTerrainRenderer& renderer, GLuint& boundTexture);

  QOpenGLFunctions_3_3_Core& gl_;
  std::unique_ptr<QOpenGLShaderProgram> program_;
  Uniforms u_{};
  MaterialTextures textures_;
  GridMeshes meshes_;
  GLuint heights_ = 0, heightsBuffer_ = 0;
  unsigned heightsVersion_ = 0;
  bool heightsValid_ = false;
  GLint maxBufferTexels_ = 0;
};

}  // namespace platform::gl
