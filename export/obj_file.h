#pragma once
// The landscape mesh as Wavefront OBJ with its material file (.mtl).
#include <string>

#include "export/atomic_file.h"
#include "export/terrain_mesh.h"

namespace exporting {

// Writes mesh into obj (vertices, texture coordinates when the mesh has them,
// normals and triangles, numbers in their shortest exact form) and its one
// unlit material into mtl, which the OBJ names by mtlName (its file name
// beside the OBJ). With a textureName the material lays that picture over the
// mesh (texture coordinates flipped for OBJ's bottom-up picture rows). The
// commits are the caller's (the OBJ's first, so that a failure leaves
// neither). Yields after each block of lines. A failed append is kept in its
// file for the commit.
void WriteObj(AtomicFile& obj, AtomicFile& mtl, const std::string& mtlName, const MeshSource& mesh,
              const std::string& textureName);
void WriteObj(AtomicFile& obj, AtomicFile& mtl, const std::string& mtlName, const TerrainMesh& mesh,
              const std::string& textureName);

}  // namespace exporting
