#pragma once
// The landscape mesh as Wavefront OBJ with its material file (.mtl).
#include <string>

#include "export/terrain_mesh.h"

namespace exporting {

// Writes mesh to objPath (vertices, texture coordinates when the mesh has
// them, normals and triangles, numbers in their shortest exact form) and its
// one unlit material to mtlPath, which the OBJ names by mtlName (its file name
// beside the OBJ). With a textureName the material lays that picture over the
// mesh (texture coordinates flipped for OBJ's bottom-up picture rows). Throws
// WriteError naming the file and the reason; a failure while writing either
// file leaves neither.
void WriteObj(const std::string& objPath, const std::string& mtlPath, const std::string& mtlName,
              const TerrainMesh& mesh, const std::string& textureName);

}  // namespace exporting
