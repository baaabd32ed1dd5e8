#pragma once
// orvanta.Landscape: a built landscape, its maps shown to Python as read-only
// numpy arrays on the landscape's own memory, which keep it alive.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings_file.h"
#include "engine_work.h"

namespace orvanta_python {

class Landscape {
 public:
  Landscape(CoreBuild build, app::KeptSettings settings);

  // self is the Python object holding this landscape; each array keeps it alive.
  // float32 (n + 1) x (n + 1): row y, column x, as every export lays them out.
  static pybind11::array Heights(const pybind11::object& self);
  // float32 (n + 1) x (n + 1) x 3: the normal (x, y, z) of each point, y up,
  // as the shading computes it (the mean of the four triangles' unit normals).
  static pybind11::array Normals(const pybind11::object& self);
  // float32 L x L texels, L = (n + 1) x texels per cell; None without one.
  static pybind11::object Light(const pybind11::object& self);
  // uint32 (n + 1) x (n + 1), laid out as the heights: the number of points
  // that drain through each point, itself included, as the build routed the
  // water; None when it routed none (river erosion and rivers off).
  static pybind11::object Flow(const pybind11::object& self);
  // uint8 H x W x 3 (RGB): every tile texture in one picture, as the texture
  // export writes it; formed on the first call; None with land cover off.
  static pybind11::object Texture(const pybind11::object& self);

  // The map picture (app/core/map_picture.h), uint8 side x side x 3 (RGB):
  // row v, column u; a new array each time.
  pybind11::array Map(int side) const;

  pybind11::dict Settings() const;
  pybind11::dict Summary() const;
  std::string Repr() const;

  // Writes the landscape's files into folder as orvanta-gen --export does;
  // returns the paths written, landscape.json last. formats: None (every kind
  // that applies) or an iterable of kind names ("png16", "splat", ...).
  pybind11::list Export(const pybind11::object& folder, const pybind11::object& formats, const std::string& prefix,
                        long long meshTriangles, const pybind11::object& cancel);

 private:
  CoreBuild build_;
  app::KeptSettings settings_;
  std::optional<std::vector<std::uint8_t>> texture_;  // formed by the first Texture()
};

// The export kinds' names, as export's formats take them: "png16, r16, ...".
std::string ExportKindNames();

// The stop of a cancel argument: None never stops; a callable stops when it
// returns something true. Raises TypeError for anything else.
StopAsk StopFrom(const pybind11::object& cancel);

}  // namespace orvanta_python
