#include "export/obj_file.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "export/atomic_file.h"
#include "landscape/progress.h"

namespace exporting {
namespace {

constexpr const char* kMaterialName = "Landscape";

// Text gathered in a buffer and handed to the file in large pieces.
class TextOut {
 public:
  explicit TextOut(AtomicFile& file) : file_(file) { buffer_.reserve(kChunk + 256); }
  ~TextOut() = default;
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  TextOut& operator<<(std::string_view text) {
    buffer_.append(text);
    return Spill();
  }
  // The shortest text that reads back as exactly v.
  TextOut& operator<<(float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    buffer_.append(text, end);
    return Spill();
  }
  TextOut& operator<<(std::size_t v) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    buffer_.append(text, end);
    return Spill();
  }
  void Flush() {
    file_.Append(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  TextOut& Spill() {
    if (buffer_.size() >= kChunk) {
      Flush();
      // Every megabyte of text keeps the window alive, and a cancel reaches it.
      landscape::YieldToUserInterface();
    }
    return *this;
  }

  AtomicFile& file_;
  std::string buffer_;
};

void WriteMaterial(AtomicFile& file, const std::string& textureName) {
  TextOut out(file);
  // Lit by nothing: the texture already carries the light (illumination model 0: colour only).
  out << "# Orvanta landscape\nnewmtl " << kMaterialName << "\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nillum 0\n";
  if (!textureName.empty()) out << "map_Kd " << textureName << "\n";
  out.Flush();
}

}  // namespace

void WriteObj(const std::string& objPath, const std::string& mtlPath, const std::string& mtlName,
              const TerrainMesh& mesh, const std::string& textureName) {
  // The material is kept back until the mesh is complete, so that a failure
  // leaves neither file.
  AtomicFile material(mtlPath);
  WriteMaterial(material, textureName);
  AtomicFile file(objPath);
  TextOut out(file);
  out << "# Orvanta landscape\nmtllib " << mtlName << "\no Landscape\n";
  const std::size_t vertices = mesh.VertexCount();
  for (std::size_t v = 0; v < vertices; ++v)
    out << "v " << mesh.Positions[3 * v] << " " << mesh.Positions[3 * v + 1] << " " << mesh.Positions[3 * v + 2]
        << "\n";
  const bool textured = !mesh.TexCoords.empty();
  if (textured)
    for (std::size_t v = 0; v < vertices; ++v)
      out << "vt " << mesh.TexCoords[2 * v] << " " << 1.0f - mesh.TexCoords[2 * v + 1] << "\n";
  for (std::size_t v = 0; v < vertices; ++v)
    out << "vn " << mesh.Normals[3 * v] << " " << mesh.Normals[3 * v + 1] << " " << mesh.Normals[3 * v + 2] << "\n";
  out << "usemtl " << kMaterialName << "\n";
  // OBJ counts vertices from 1; each corner names its position, texture
  // coordinate and normal, which share the vertex's number.
  const std::string_view separator = textured ? "/" : "//";
  for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
    out << "f";
    for (int corner = 0; corner < 3; ++corner) {
      const std::size_t v = static_cast<std::size_t>(mesh.Indices[3 * t + corner]) + 1;
      out << " " << v << separator;
      if (textured) out << v << "/";
      out << v;
    }
    out << "\n";
  }
  out.Flush();
  file.Commit();
  material.Commit();
}

}  // namespace exporting
