#pragma once
// What 3D packages check when they import a terrain mesh, and how far a
// simplified mesh strays from the full one. Shared by the tests and the export
// benchmark.
#include <cstddef>

#include "export/terrain_mesh.h"
#include "landscape/maps.h"

namespace mesh_checks {

// Faults a 3D package shows or repairs on import, counted over a mesh whose
// triangles are meant to be counter-clockwise seen from above (+y up).
struct MeshFaults {
  std::size_t TurnedOver = 0;     // clockwise seen from above: shows its back
  std::size_t NoGround = 0;       // no area seen from above: a wall on one line of the ground
  std::size_t NoArea = 0;         // no area in 3D
  std::size_t Repeated = 0;       // the same corners as an earlier triangle
  std::size_t CrowdedEdges = 0;   // edges shared by more than two triangles
};
MeshFaults FaultsOf(const exporting::TerrainMesh& mesh);

// The vertical distance, in height units, between the full mesh of heights
// and mesh, a simplification of it whose vertices stand on grid points of a
// frame of axes frame, at every grid point.
struct HeightError {
  double Largest = 0;
  double RootMeanSquare = 0;
};
HeightError HeightErrorOf(const exporting::TerrainMesh& mesh, const landscape::tMapOfSingle& heights,
                          const exporting::AxisScale& frame);

}  // namespace mesh_checks
