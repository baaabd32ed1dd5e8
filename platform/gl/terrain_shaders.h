#pragma once
// The terrain's GLSL 3.30 programs.
//
// The vertex stage places one vertex of the shared node mesh: its grid point in
// the node, the height fetched from the height grid (16-bit integers in a
// buffer texture, the cheapest fetch for a software rasteriser), and the CDLOD morph: by the vertex's true 3D distance from the
// eye, odd vertices glide onto the coarser grid's vertex below them, the height
// following linearly, until at the morph end the mesh is exactly the coarser
// one. The fragment stage modulates the material's emission colour by its
// texture (no lighting) and blends in the linear, eye-radial fog.
namespace platform::gl {

extern const char* const kTerrainVertexShader;
extern const char* const kTerrainFragmentShader;

}  // namespace platform::gl
