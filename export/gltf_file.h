#pragma once
// The landscape mesh as a glTF 2.0 binary file (.glb): tinygltf forms the
// document, and the mesh's arrays are formed into the binary chunk block by
// block.
#include <cstdint>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "export/terrain_mesh.h"

namespace exporting {

// Writes mesh as a .glb: one scene with one node "Landscape" holding one
// triangle primitive (positions with their bounds, unit normals, indices as
// 32-bit integers) and an unlit material (KHR_materials_unlit), since the
// texture already carries the light. With texturePng, the mesh's texture
// coordinates lay that PNG (embedded in the file) over it, clamped at its
// edges; without, the mesh is plain white and has no texture coordinates.
// Throws WriteError naming the file and the reason, leaving no file then.
void WriteGlb(const std::string& path, const MeshSource& mesh, const std::vector<std::uint8_t>* texturePng);
void WriteGlb(const std::string& path, const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng);

// WriteGlb's bytes appended to file, which is left for the caller to commit
// (so that a file made on a helper thread is committed in its turn). Never
// yields. Throws WriteError naming file.Path() when the mesh is too large for
// the format or memory runs out; a failed append is kept in file for Commit.
void WriteGlbInto(AtomicFile& file, const MeshSource& mesh, const std::vector<std::uint8_t>* texturePng);

}  // namespace exporting
