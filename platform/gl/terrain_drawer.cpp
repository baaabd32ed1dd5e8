/*
 * Draws a planned frame of terrain with one shader program. The heights of the whole field live in
 * a buffer texture, and each piece is a shared mesh shaped in the shader by its node and piece
 * uniforms. Tile materials or a single far-field picture give the pieces their colour. Draw
 * re-uploads heights and rebuilds the far-field picture only when the field version or layout
 * calls for it, sets the per-frame uniforms, then walks the plan's groups, switching texture and
 * colour per group and the texture offset per piece as needed. Unit 1 holds the heights, unit 0
 * the colour texture, and unit 0 is left active between calls.
 */
#include "platform/gl/terrain_drawer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/gl/terrain_shaders.h"
#include "platform/gl/tile_paint.h"
#include "platform/material_library.h"

namespace platform::gl {
namespace {

// Texture units: the tile's material, the height grid.
constexpr int kMaterialUnit = 0;
constexpr int kHeightsUnit = 1;

// Narrows the double matrix to floats in the same column-major order, so glUniformMatrix4fv needs
// no transpose.
std::array<float, 16> ToFloats(const Mat4& m) {
  std::array<float, 16> f;
  for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m.m[i]);
  return f;
}

}  // namespace

TerrainDrawer::TerrainDrawer(QOpenGLFunctions_3_3_Core& gl) : gl_(gl), textures_(gl), meshes_(gl) {
  program_ = std::make_unique<QOpenGLShaderProgram>();
  // A compile or link failure throws with the program log.
  if (!program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kTerrainVertexShader) ||
      !program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kTerrainFragmentShader) || !program_->link())
    throw std::runtime_error("The terrain shaders did not build: " + program_->log().toStdString());
  // Locations are looked up once after linking. The names must follow the order of u_'s fields,
  // because the brace list fills them in order.
  auto at = [this](const char* name) { return program_->uniformLocation(name); };
  u_ = {at("uModelToClip"), at("uAxis"),       at("uEye"),     at("uEyeGapSquared"), at("uNode"),
        at("uPiece"),       at("uTexMap"),     at("uHeights"), at("uHeightGrid"),    at("uWraps"),
        at("uTexture"),     at("uTextureMode"), at("uColor"),  at("uFogOn"),         at("uFogColor"),
        at("uFog")};
  gl_.glGenTextures(1, &heights_);
  gl_.glGenBuffers(1, &heightsBuffer_);
  // The largest buffer-texture and 2D-texture sizes are read once; the height upload and the
  // far-field picture are checked against them.
  gl_.glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxBufferTexels_);
  gl_.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  gl_.glGenTextures(1, &farTexture_);
}

TerrainDrawer::~TerrainDrawer() {
  gl_.glDeleteTextures(1, &farTexture_);
  gl_.glDeleteTextures(1, &heights_);
  gl_.glDeleteBuffers(1, &heightsBuffer_);
}

void TerrainDrawer::UploadHeights(const TerrainField& field) {
  // heightsValid_ becomes true only when the upload completes, so an empty or oversized field
  // leaves Draw drawing nothing and trying again on the next frame.
  heightsVersion_ = field.Version();
  heightsValid_ = false;
  if (field.Empty()) return;
  const std::size_t points = field.Grid().size();
  // Each grid point is one texel, so for example 5 million points against a limit of 4 million
  // throws.
  if (points > static_cast<std::size_t>(maxBufferTexels_))
    throw std::runtime_error("The ground has " + std::to_string(points) +
                             " points, more than the graphics system's largest buffer texture (" +
                             std::to_string(maxBufferTexels_) + ")");
  gl_.glBindBuffer(GL_TEXTURE_BUFFER, heightsBuffer_);
  // Heights are signed 16-bit values, read as integer texels through the R16I format below.
  gl_.glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(points * sizeof(std::int16_t)), field.Grid().data(),
                   GL_STATIC_DRAW);
  gl_.glBindBuffer(GL_TEXTURE_BUFFER, 0);
  gl_.glActiveTexture(GL_TEXTURE0 + kHeightsUnit);
  gl_.glBindTexture(GL_TEXTURE_BUFFER, heights_);
  gl_.glTexBuffer(GL_TEXTURE_BUFFER, GL_R16I, heightsBuffer_);
  // Switching back to unit 0 makes the tile and far-field textures bound later land on the
  // material unit.
  gl_.glActiveTexture(GL_TEXTURE0 + kMaterialUnit);
  heightsValid_ = true;
}

void TerrainDrawer::SetFrameUniforms(const TerrainField& field, const FramePlan& plan, const TGLFog& fog) {
  const std::array<float, 16> mvp = ToFloats(plan.modelToClip);
  gl_.glUniformMatrix4fv(u_.modelToClip, 1, GL_FALSE, mvp.data());
  const Vec3& axis = plan.frame.axis;
  gl_.glUniform3f(u_.axis, static_cast<float>(axis.x), static_cast<float>(axis.y), static_cast<float>(axis.z));
  gl_.glUniform3f(u_.eye, static_cast<float>(plan.eye.x), static_cast<float>(plan.eye.y),
                  static_cast<float>(plan.eye.z));
  gl_.glUniform1f(u_.eyeGapSquared, static_cast<float>(plan.eyeGap * plan.eyeGap));
  gl_.glUniform1i(u_.heights, kHeightsUnit);
  gl_.glUniform1i(u_.texture, kMaterialUnit);
  // On an endless ground the grid is one period from 0 (the shift is a whole
  // number of periods); on a bounded one it starts at the ground's corner.
  gl_.glUniform4i(u_.heightGrid, field.Cyclic() ? 0 : field.OriginU(), field.Cyclic() ? 0 : field.OriginV(),
                  field.GridWidth(), field.GridHeight());
  gl_.glUniform1i(u_.wraps, field.Cyclic() ? 1 : 0);
  gl_.glUniform1i(u_.fogOn, fog.Enabled ? 1 : 0);
  gl_.glUniform3f(u_.fogColor, fog.Color.red, fog.Color.green, fog.Color.blue);
  // The shader gets End and 1 / (End - Start); Start 400 and End 1200 give 1/800. When End is not
  // beyond Start, kShaderInfinity is sent instead of the reciprocal.
  const double fogLength = static_cast<double>(fog.End) - fog.Start;
  gl_.glUniform2f(u_.fog, fog.End, fogLength > 0 ? static_cast<float>(1.0 / fogLength) : kShaderInfinity);
}

bool TerrainDrawer::SetTileLook(const TileLook& look, const TGLTerrainRenderer& renderer, GLuint& boundTexture) {
  // A look without material, or one whose texture comes back as 0, binds texture 0 and tells
  // PaintOf that there is no texture.
  const GLuint texture = look.material ? textures_.TextureOf(*look.material) : 0;
  const TilePaint paint = PaintOf(look, texture != 0, renderer.MaterialEmission);
  bool bound = false;
  // A texture is bound only when it differs from the last one bound, and the return value lets
  // Draw count real binds.
  if (texture != boundTexture) {
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture = texture;
    bound = true;
  }
  gl_.glUniform1i(u_.textureMode, static_cast<int>(paint.texture));
  const TColorVector& c = paint.colour;
  gl_.glUniform4f(u_.color, c.red, c.green, c.blue, c.alpha);
  return bound;
}

void TerrainDrawer::PrepareFarField(const TerrainField& field, const FarFieldLayout& layout,
                                    const TGLTerrainRenderer& renderer) {
  // The picture is rebuilt only when the field version or the requested layout changed. After a
  // failed build, farFailed_ stays true, which makes FarFieldMostSide report 0 until the version
  // changes.
  if (farVersion_ == field.Version() && farLayout_ == layout) return;
  farVersion_ = field.Version();
  farLayout_ = {};
  farFailed_ = true;  // until it is made
  FarFieldImage image;
  // Running out of memory while painting is not passed on as bad_alloc; it is reported by the
  // layout check below, with the same message as an empty layout.
  try {
    image = MakeFarFieldImage(field, layout, renderer.MaterialEmission);
  } catch (const std::bad_alloc&) {
  }
  if (image.layout.Empty() || image.layout.width > maxTextureSize_ || image.layout.height > maxTextureSize_)
    throw std::runtime_error("Not enough memory for the picture of the distant ground");
  // Pending GL errors are drained first, so the check after the upload sees only errors from this
  // upload and the mipmap build.
  while (gl_.glGetError() != GL_NO_ERROR) {
  }
  gl_.glBindTexture(GL_TEXTURE_2D, farTexture_);
  // RGB rows are 3 bytes per texel and tightly packed. With the default 4-byte alignment, a width
  // of 101 (303 bytes) would be read as 304-byte rows.
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.layout.width, image.layout.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                   image.rgb.data());
  gl_.glGenerateMipmap(GL_TEXTURE_2D);
  if (gl_.glGetError() != GL_NO_ERROR) {
    // The texture is shrunk to 1 x 1 before throwing, so it no longer holds storage for the failed
    // picture.
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
    throw std::runtime_error("Not enough graphics memory for the picture of the distant ground");
  }
  // Trilinear minification uses the mipmaps built above.
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // An endless ground repeats its picture; a bounded one ends at its edges.
  const GLint wrap = field.Cyclic() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  gl_.glBindTexture(GL_TEXTURE_2D, 0);
  // The layout and the success flag are set only after every step succeeded, so any throw above
  // leaves the failure marked.
  farLayout_ = layout;
  farFailed_ = false;
}

int TerrainDrawer::FarFieldMostSide(const TerrainField& field) const {
  // After a failed build for the current field version, the far field is turned off (0). Otherwise
  // the side is the smaller of kFarFieldMostSide and the GL texture limit.
  if (farFailed_ && farVersion_ == field.Version()) return 0;
  return std::min(kFarFieldMostSide, static_cast<int>(maxTextureSize_));
}

bool TerrainDrawer::SetFarFieldLook(const TerrainField& field, const FramePlan& plan, GLuint& boundTexture) {
  bool bound = false;
  if (boundTexture != farTexture_) {
    gl_.glBindTexture(GL_TEXTURE_2D, farTexture_);
    boundTexture = farTexture_;
    bound = true;
  }
  // The picture is painted already: it replaces the colour. Its texels start
  // at the ground's corner (on an endless ground at the shifted origin, a
  // whole number of periods away).
  gl_.glUniform1i(u_.textureMode, static_cast<int>(ShaderTextureMode::kReplace));
  gl_.glUniform4f(u_.color, 1, 1, 1, 1);
  // On a bounded ground, the picture's origin is moved by the plan's shift to match the shifted
  // node coordinates; for example, OriginU 1000 with shiftU 1024 gives -24. The last two values
  // turn ground units into 0..1 texture coordinates over one span.
  const long long u = field.Cyclic() ? 0 : field.OriginU() - plan.shiftU;
  const long long v = field.Cyclic() ? 0 : field.OriginV() - plan.shiftV;
  gl_.glUniform4f(u_.texMap, static_cast<float>(u), static_cast<float>(v), static_cast<float>(1.0 / field.SpanU()),
                  static_cast<float>(1.0 / field.SpanV()));
  return bound;
}

void TerrainDrawer::DrawPiece(const FramePlan& plan, const Piece& p, TerrainDrawStats& stats) {
  // The piece's level selects its morph range from the plan, and the node size is 2^level; for
  // example, level 3 gives 8.
  const VertexMorph morph = VertexMorphOf(plan.levels[static_cast<std::size_t>(p.level)]);
  // The shift is subtracted in integers before the cast, so only the small difference passes
  // through float.
  gl_.glUniform4f(u_.node, static_cast<float>(p.nodeU - plan.shiftU), static_cast<float>(p.nodeV - plan.shiftV),
                  static_cast<float>(1 << p.level), 0.0f);
  gl_.glUniform4f(u_.piece, static_cast<float>(p.offsetA), static_cast<float>(p.offsetB), morph.start,
                  morph.inverseLength);
  meshes_.Draw(p.quads);
  stats.triangles += PieceTriangles(p);
  ++stats.pieces;
}

TerrainDrawStats TerrainDrawer::Draw(const TerrainField& field, const FramePlan& plan, TGLTerrainRenderer& renderer,
                                     const TGLFog& fog) {
  TerrainDrawStats stats;
  // Textures the material library released are deleted on every call, even when nothing is drawn.
  if (renderer.MaterialLibrary) textures_.DeleteReleased(*renderer.MaterialLibrary);
  if (field.Empty()) return stats;
  // Heights are uploaded when the field changed or the last upload did not finish; an oversized
  // field throws out to the caller.
  if (field.Version() != heightsVersion_ || !heightsValid_) UploadHeights(field);
  if (!heightsValid_) return stats;
  // The meshes are kept matched to the node grid even on frames that then find no pieces.
  meshes_.Prepare(field.NodeGrid());
  if (plan.pieces.empty()) return stats;
  // The far-field picture is built only when some group needs it.
  const bool far = std::any_of(plan.groups.begin(), plan.groups.end(),
                               [](const PieceGroup& g) { return g.look == PieceGroup::Look::kFarField; });
  if (far) PrepareFarField(field, plan.farField, renderer);

  // Depth testing, culling and blending are set on every call rather than assumed from earlier
  // drawing in the context.
  gl_.glEnable(GL_DEPTH_TEST);
  gl_.glDepthFunc(GL_LESS);
  gl_.glDisable(GL_CULL_FACE);
  gl_.glDisable(GL_BLEND);
  program_->bind();
  SetFrameUniforms(field, plan, fog);
  gl_.glActiveTexture(GL_TEXTURE0 + kHeightsUnit);
  gl_.glBindTexture(GL_TEXTURE_BUFFER, heights_);
  gl_.glActiveTexture(GL_TEXTURE0 + kMaterialUnit);
  meshes_.Bind();

  // Starting at the largest GLuint makes the first group's texture differ from boundTexture, so it
  // is bound.
  GLuint boundTexture = std::numeric_limits<GLuint>::max();
  for (const PieceGroup& group : plan.groups) {
    if (group.look == PieceGroup::Look::kFarField) {
      if (SetFarFieldLook(field, plan, boundTexture)) ++stats.textureBinds;
      for (int i = group.first; i < group.first + group.count; ++i)
        DrawPiece(plan, plan.pieces[static_cast<std::size_t>(i)], stats);
      continue;
    }
    const TileLook& look = field.Tile(group.tileI, group.tileJ);
    if (SetTileLook(look, renderer, boundTexture)) ++stats.textureBinds;
    // Repeats of a tile share its texture but not its corner.
    bool texMapSet = false;
    long long texU = 0, texV = 0;
    for (int i = group.first; i < group.first + group.count; ++i) {
      const Piece& p = plan.pieces[static_cast<std::size_t>(i)];
      // With localTexCoords, each piece's texture starts at its own tile corner; otherwise all
      // pieces share the ground origin. Either way the offset is shifted like the nodes.
      const long long u = look.localTexCoords ? p.tileU - plan.shiftU : -plan.shiftU;
      const long long v = look.localTexCoords ? p.tileV - plan.shiftV : -plan.shiftV;
      // texMap is re-sent only when the offset changes, so consecutive pieces with the same corner
      // cost no uniform call.
      if (!texMapSet || u != texU || v != texV) {
        texMapSet = true;
        texU = u;
        texV = v;
        gl_.glUniform4f(u_.texMap, static_cast<float>(u), static_cast<float>(v), look.texPerStepS,
                        look.texPerStepT);
      }
      DrawPiece(plan, p, stats);
    }
  }
  // The mesh and program are unbound so later drawing in the context starts without them.
  meshes_.Release();
  program_->release();
  return stats;
}

}  // namespace platform::gl
