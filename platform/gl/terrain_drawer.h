#pragma once
// Draws a frame plan of the terrain renderer's ground with OpenGL 3.3 core: the
// plan's pieces, each a range of one shared grid mesh, group after group, each
// group with its tile's material or the far field. Decides nothing about what
// is drawn (that is the frame plan's job); owns its GL objects, the far field's
// texture among them (made from the field's tiles when a plan first needs it):
// create and destroy it with the context current.
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <memory>

#include "platform/gl/far_field.h"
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
  // The longest side of the far field the drawer can make for field: at most
  // kFarFieldMostSide and the graphics system's largest texture; 0 once making
  // field's far field failed (its ground is then drawn with the tiles' looks).
  int FarFieldMostSide(const TerrainField& field) const;

 private:
  struct Uniforms {
    int modelToClip, axis, eye, eyeGapSquared, node, piece, texMap, heights, heightGrid, wraps;
    int texture, textureMode, color, fogOn, fogColor, fog;
  };

  void UploadHeights(const TerrainField& field);
  void SetFrameUniforms(const TerrainField& field, const FramePlan& plan, const TGLFog& fog);
  // Binds the look of group's tile; true when a texture was bound.
  bool SetTileLook(const TileLook& look, const TGLTerrainRenderer& renderer, GLuint& boundTexture);
  // Makes the far field's texture for layout of field, unless it is made;
  // throws std::runtime_error when it cannot (see FarFieldMostSide).
  void PrepareFarField(const TerrainField& field, const FarFieldLayout& layout, const TGLTerrainRenderer& renderer);
  // Binds the far field and its mapping; true when a texture was bound.
  bool SetFarFieldLook(const TerrainField& field, const FramePlan& plan, GLuint& boundTexture);
  void DrawPiece(const FramePlan& plan, const Piece& p, TerrainDrawStats& stats);

  QOpenGLFunctions_3_3_Core& gl_;
  std::unique_ptr<QOpenGLShaderProgram> program_;
  Uniforms u_{};
  MaterialTextures textures_;
  GridMeshes meshes_;
  GLuint heights_ = 0, heightsBuffer_ = 0;
  unsigned heightsVersion_ = 0;
  bool heightsValid_ = false;
  GLint maxBufferTexels_ = 0;
  GLint maxTextureSize_ = 0;
  GLuint farTexture_ = 0;
  unsigned farVersion_ = 0;
  FarFieldLayout farLayout_;  // of farTexture_; empty: none made
  bool farFailed_ = false;    // for the field of farVersion_
};

}  // namespace platform::gl
