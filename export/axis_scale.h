#pragma once
// The frame a mesh of the landscape stands in.

namespace exporting {

// Units of a frame per step along each of its axes: x per map column (first
// index), y per height unit, z per map row (second index). Y is up.
struct AxisScale {
  double X = 1, Y = 1, Z = 1;
};

}  // namespace exporting
