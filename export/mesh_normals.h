#pragma once
// The normals of the landscape's mesh in the mesh's own frame, which the mesh
// files and normals.png share, so that a normal map laid on the mesh or on the
// heightmap lights it as its own normals do. The engine's normal map is formed
// in the frame of its shading, whose height unit and row step differ from the
// mesh's, and stays the engine's.
#include "export/axis_scale.h"
#include "landscape/edge_rule.h"
#include "landscape/maps.h"

namespace exporting {

class MeshNormals {
 public:
  // The normals of heights standing in frame: point (i, j) at (i x frame.X,
  // h x frame.Y, j x frame.Z). heights must outlive this; only read, so two
  // threads may ask at once.
  MeshNormals(const landscape::tMapOfSingle& heights, const AxisScale& frame, bool cyclic);

  // The unit normal of point (i, j) into out[0 .. 2]: the mean of the unit
  // normals of the four triangles between the point and its neighbours along
  // the axes (as the engine forms its normals), at unit length. Neighbours
  // beyond the edge follow the landscape's edge rule: wrapped on a cyclic map,
  // the edge point itself otherwise. Straight up where no direction can be
  // formed.
  void At(int i, int j, float* out) const;

 private:
  const landscape::tMapOfSingle& heights_;
  AxisScale frame_;
  landscape::EdgeRule edge_;
};

}  // namespace exporting
