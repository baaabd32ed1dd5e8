#include "platform/gl/terrain_drawer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/gl/int_math.h"
#include "platform/gl/terrain_shaders.h"
#include "platform/material_library.h"

namespace platform::gl {
namespace {

// Texture units: the tile's material, the height grid.
constexpr int kMaterialUnit = 0;
constexpr int kHeightsUnit = 1;
// Stands for "never" in the morph uniforms (infinities would make NaNs).
constexpr float kNever = 1e30f;

std::array<float, 16> ToFloats(const Mat4& m) {
  std::array<float, 16> f;
  for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m.m[i]);
  return f;
}

}  // namespace

TerrainDrawer::TerrainDrawer(QOpenGLFunctions_3_3_Core& gl) : gl_(gl), textures_(gl) {
  program_ = std::make_unique<QOpenGLShaderProgram>();
  if (!program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kTerrainVertexShader) ||
      !program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kTerrainFragmentShader) || !program_->link())
    throw std::runtime_error("The terrain shaders did not build: " + program_->log().toStdString());
  auto at = [this](const char* name) { return program_->uniformLocation(name); };
  u_ = {at("uModelToClip"), at("uAxis"),    at("uEye"),         at("uNode"),  at("uPiece"),
        at("uTexMap"),      at("uHeights"), at("uHeightGrid"),  at("uWraps"), at("uTexture"),
        at("uTextureMode"), at("uColor"),   at("uFogOn"),       at("uFogColor"), at("uFog")};
  gl_.glGenVertexArrays(1, &vao_);
  gl_.glGenBuffers(1, &vertexBuffer_);
  gl_.glGenBuffers(1, &indexBuffer_);
  gl_.glGenTextures(1, &heights_);
  gl_.glGenBuffers(1, &heightsBuffer_);
  gl_.glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxBufferTexels_);
}

TerrainDrawer::~TerrainDrawer() {
  gl_.glDeleteTextures(1, &heights_);
  gl_.glDeleteBuffers(1, &heightsBuffer_);
  gl_.glDeleteBuffers(1, &indexBuffer_);
  gl_.glDeleteBuffers(1, &vertexBuffer_);
  gl_.glDeleteVertexArrays(1, &vao_);
}

void TerrainDrawer::BuildMeshes(int nodeGrid) {
  // One block of grid points per mesh size m = 1, 2, 4 .. nodeGrid, and its
  // triangles: each quad split along the diagonal from (a, b) to (a + 1, b + 1),
  // the split the ground height follows.
  std::vector<float> points;
  std::vector<GLushort> indices;
  meshIndexCount_.clear();
  meshIndexOffset_.clear();
  for (int m = 1; m <= nodeGrid; m *= 2) {
    const auto base = static_cast<GLushort>(points.size() / 2);
    for (int b = 0; b <= m; ++b)
      for (int a = 0; a <= m; ++a) {
        points.push_back(static_cast<float>(a));
        points.push_back(static_cast<float>(b));
      }
    meshIndexOffset_.push_back(indices.size() * sizeof(GLushort));
    auto at = [&](int a, int b) { return static_cast<GLushort>(base + b * (m + 1) + a); };
    for (int b = 0; b < m; ++b)
      for (int a = 0; a < m; ++a) {
        indices.insert(indices.end(), {at(a, b), at(a + 1, b), at(a + 1, b + 1)});
        indices.insert(indices.end(), {at(a, b), at(a + 1, b + 1), at(a, b + 1)});
      }
    meshIndexCount_.push_back(static_cast<GLsizei>(6 * m * m));
  }
  gl_.glBindVertexArray(vao_);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(float)), points.data(),
                   GL_STATIC_DRAW);
  gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                   indices.data(), GL_STATIC_DRAW);
  gl_.glEnableVertexAttribArray(0);
  gl_.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gl_.glBindVertexArray(0);
  meshGrid_ = nodeGrid;
}

void TerrainDrawer::UploadHeights(const TerrainField& field) {
  heightsVersion_ = field.Version();
  heightsValid_ = false;
  if (field.Empty()) return;
  const std::size_t points = field.Grid().size();
  if (points > static_cast<std::size_t>(maxBufferTexels_))
    throw std::runtime_error("The ground has " + std::to_string(points) +
                             " points, more than the graphics system's largest buffer texture (" +
                             std::to_string(maxBufferTexels_) + ")");
  gl_.glBindBuffer(GL_TEXTURE_BUFFER, heightsBuffer_);
  gl_.glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(points * sizeof(std::int16_t)), field.Grid().data(),
                   GL_STATIC_DRAW);
  gl_.glBindBuffer(GL_TEXTURE_BUFFER, 0);
  gl_.glActiveTexture(GL_TEXTURE0 + kHeightsUnit);
  gl_.glBindTexture(GL_TEXTURE_BUFFER, heights_);
  gl_.glTexBuffer(GL_TEXTURE_BUFFER, GL_R16I, heightsBuffer_);
  gl_.glActiveTexture(GL_TEXTURE0 + kMaterialUnit);
  heightsValid_ = true;
}

TerrainDrawStats TerrainDrawer::Draw(const TerrainField& field, TGLTerrainRenderer& renderer, const ViewSetup& view,
                                     const TerrainFrame& frame, const TGLFog& fog, bool lod) {
  TerrainDrawStats stats;
  if (renderer.MaterialLibrary) textures_.DeleteReleased(*renderer.MaterialLibrary);
  pieces_.clear();
  if (field.Empty()) return stats;
  if (field.Version() != heightsVersion_ || !heightsValid_) UploadHeights(field);
  if (!heightsValid_) return stats;
  if (meshGrid_ != field.NodeGrid()) BuildMeshes(field.NodeGrid());

  // Level distances for this view.
  LodInputs& in = lodInputs_;
  in.pixelsPerRadian = view.pixelsPerRadian;
  in.horizontalStep = frame.HorizontalStep();
  in.verticalScale = std::abs(frame.axis.y);
  in.nodeGrid = field.NodeGrid();
  in.levels = field.Levels();
  in.levelSpan.resize(static_cast<std::size_t>(field.Levels()));
  for (int l = 0; l < field.Levels(); ++l) {
    in.levelSpan[static_cast<std::size_t>(l)] = field.LevelSpan(l);
  }
  in.qualityDistance = renderer.QualityDistance;
  in.clodPrecision = renderer.CLODPrecision;
  in.visibleRadius = view.visibleRadius;
  ComputeLodLevels(in, levels_);
  if (!lod) {
    // Full detail everywhere: level 0 reaches as far as anything is seen.
    for (LodLevel& l : levels_) {
      l.range = std::max(l.range, view.visibleRadius);
      l.morphStart = l.morphEnd = std::numeric_limits<double>::infinity();
    }
  }

  SelectionInput sel;
  sel.field = &field;
  sel.frame = frame;
  sel.eye = view.eye;
  const Mat4 viewToClip = view.projection * view.view;
  sel.frustum = FrustumPlanes(viewToClip);
  sel.lod = &levels_;
  sel.visibleRadius = view.visibleRadius;
  SelectPieces(sel, pieces_);
  if (pieces_.empty()) return stats;

  // Model coordinates are (u, h, v) relative to a corner W of the period (on an
  // endless ground; 0 otherwise) at or before every drawn node, so that they
  // stay small, exact whole numbers and the wrapped height lookup stays >= 0.
  long long shiftU = 0, shiftV = 0;
  if (field.Cyclic()) {
    long long minU = pieces_.front().nodeU, minV = pieces_.front().nodeV;
    for (const Piece& p : pieces_) {
      minU = std::min(minU, p.nodeU);
      minV = std::min(minV, p.nodeV);
    }
    shiftU = FloorDiv(minU, field.SpanU()) * field.SpanU();
    shiftV = FloorDiv(minV, field.SpanV()) * field.SpanV();
  }
  const Vec3 shift = frame.SceneOf(static_cast<double>(shiftU), static_cast<double>(shiftV), 0);
  const Mat4 modelToClip = viewToClip * ScaleTranslate(frame.axis, shift);
  const Vec3 eye = view.eye - shift;

  // Group by tile, nearest tiles first, and front to back inside a tile.
  const std::size_t tiles = static_cast<std::size_t>(field.TilesU()) * field.TilesV();
  tileNearest_.assign(tiles, std::numeric_limits<double>::infinity());
  for (const Piece& p : pieces_) {
    double& d = tileNearest_[static_cast<std::size_t>(p.tileJ) * field.TilesU() + p.tileI];
    d = std::min(d, p.distance);
  }
  order_.resize(pieces_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
  const int tilesU = field.TilesU();
  std::sort(order_.begin(), order_.end(), [&](int a, int b) {
    const Piece& pa = pieces_[static_cast<std::size_t>(a)];
    const Piece& pb = pieces_[static_cast<std::size_t>(b)];
    const int ta = pa.tileJ * tilesU + pa.tileI, tb = pb.tileJ * tilesU + pb.tileI;
    const double na = tileNearest_[static_cast<std::size_t>(ta)], nb = tileNearest_[static_cast<std::size_t>(tb)];
    if (na != nb) return na < nb;
    if (ta != tb) return ta < tb;
    return pa.distance < pb.distance;
  });

  gl_.glEnable(GL_DEPTH_TEST);
  gl_.glDepthFunc(GL_LESS);
  gl_.glDisable(GL_CULL_FACE);
  gl_.glDisable(GL_BLEND);
  program_->bind();
  const std::array<float, 16> mvp = ToFloats(modelToClip);
  gl_.glUniformMatrix4fv(u_.modelToClip, 1, GL_FALSE, mvp.data());
  gl_.glUniform3f(u_.axis, static_cast<float>(frame.axis.x), static_cast<float>(frame.axis.y),
                  static_cast<float>(frame.axis.z));
  gl_.glUniform3f(u_.eye, static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z));
  gl_.glUniform1i(u_.heights, kHeightsUnit);
  gl_.glUniform1i(u_.texture, kMaterialUnit);
  // On an endless ground the grid is one period from 0 (the shift is a whole
  // number of periods); on a bounded one it starts at the ground's corner.
  gl_.glUniform4i(u_.heightGrid, field.Cyclic() ? 0 : field.OriginU(), field.Cyclic() ? 0 : field.OriginV(),
                  field.GridWidth(), field.GridHeight());
  gl_.glUniform1i(u_.wraps, field.Cyclic() ? 1 : 0);
  gl_.glUniform1i(u_.fogOn, fog.Enabled ? 1 : 0);
  gl_.glUniform3f(u_.fogColor, fog.Color.red, fog.Color.green, fog.Color.blue);
  const double fogLength = static_cast<double>(fog.End) - fog.Start;
  gl_.glUniform2f(u_.fog, fog.End, fogLength > 0 ? static_cast<float>(1.0 / fogLength) : kNever);
  gl_.glActiveTexture(GL_TEXTURE0 + kHeightsUnit);
  gl_.glBindTexture(GL_TEXTURE_BUFFER, heights_);
  gl_.glActiveTexture(GL_TEXTURE0 + kMaterialUnit);
  gl_.glBindVertexArray(vao_);

  int currentTile = -1, texTile = -1;
  long long currentTexU = 0, currentTexV = 0;
  GLuint boundTexture = std::numeric_limits<GLuint>::max();
  for (int index : order_) {
    const Piece& p = pieces_[static_cast<std::size_t>(index)];
    const int tile = p.tileJ * tilesU + p.tileI;
    const TileLook& look = field.Tile(p.tileI, p.tileJ);
    if (tile != currentTile) {
      currentTile = tile;
      TColorVector color = renderer.MaterialEmission;
      GLuint texture = 0;
      int mode = 0;
      if (look.material) {
        color = look.material->Material.FrontProperties.Emission;
        texture = textures_.TextureOf(*look.material);
        const TGLTextureMode m = look.material->Material.Texture.TextureMode;
        mode = texture == 0 ? 0 : (m == TGLTextureMode::tmModulate ? 1 : 2);
        // Unlit, a material's colour is its emission; a texture material given
        // none (black, the library's default, as for the window's "Default")
        // shows its texture as it is rather than black.
        if (mode != 0 && color.red == 0 && color.green == 0 && color.blue == 0) color = {1, 1, 1, 1};
      }
      if (texture != boundTexture) {
        gl_.glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
        ++stats.textureBinds;
      }
      gl_.glUniform1i(u_.textureMode, mode);
      gl_.glUniform4f(u_.color, color.red, color.green, color.blue, color.alpha);
    }
    // Repeats of a tile share its texture but not its corner.
    const long long texU = look.localTexCoords ? p.tileU - shiftU : -shiftU;
    const long long texV = look.localTexCoords ? p.tileV - shiftV : -shiftV;
    if (texU != currentTexU || texV != currentTexV || tile != texTile) {
      currentTexU = texU;
      currentTexV = texV;
      texTile = tile;
      gl_.glUniform4f(u_.texMap, static_cast<float>(texU), static_cast<float>(texV), look.texPerStepS,
                      look.texPerStepT);
    }
    const LodLevel& level = levels_[static_cast<std::size_t>(p.level)];
    const bool morphs = std::isfinite(level.morphStart) && level.morphEnd > level.morphStart;
    gl_.glUniform4f(u_.node, static_cast<float>(p.nodeU - shiftU), static_cast<float>(p.nodeV - shiftV),
                    static_cast<float>(1 << p.level), 0.0f);
    gl_.glUniform4f(u_.piece, static_cast<float>(p.offsetA), static_cast<float>(p.offsetB),
                    morphs ? static_cast<float>(level.morphStart) : kNever,
                    morphs ? static_cast<float>(1.0 / (level.morphEnd - level.morphStart)) : 0.0f);
    const int mesh = Log2(p.quads);
    gl_.glDrawElements(GL_TRIANGLES, meshIndexCount_[static_cast<std::size_t>(mesh)], GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(meshIndexOffset_[static_cast<std::size_t>(mesh)]));
    stats.triangles += 2 * p.quads * p.quads;
    ++stats.pieces;
  }
  gl_.glBindVertexArray(0);
  program_->release();
  return stats;
}

}  // namespace platform::gl
