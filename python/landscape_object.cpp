/*
 * Exposes a built landscape to Python. Each map becomes a read-only numpy array laid over the
 * landscape's own memory, with the Python Landscape object as the array's base so that memory
 * outlives every array taken from it. The texture is assembled once into a cached buffer on first
 * use. The map picture is made anew on each call, computed with the GIL released and handed to
 * numpy through a capsule that owns its pixels. Export and cancel turn Python arguments (paths,
 * kind names, callables) into an engine request and a stop check, and the work runs through
 * RunEngineWork.
 */
#include "landscape_object.h"

#include <algorithm>
#include <utility>

#include "app/core/landscape_export.h"
#include "app/core/map_picture.h"
#include "export/tile_textures.h"
#include "keyword_settings.h"

namespace py = pybind11;

namespace orvanta_python {
namespace {

using Strides = std::vector<py::ssize_t>;

// A read-only array on data that keeps base alive.
py::array ReadOnlyView(const py::dtype& type, const Strides& shape, const Strides& strides, const void* data,
                       const py::handle& base) {
  // Passing a base makes numpy keep a reference to it instead of copying data, so data must stay
  // valid as long as base lives.
  py::array view(type, shape, strides, data, base);
  // Cleared after construction so that Python code cannot write through a view into the
  // landscape's buffers.
  view.attr("flags").attr("writeable") = false;
  return view;
}

// A square map [x][y], stored column by column, seen as rows y of columns x:
// the element (y, x) lies at x x side + y cells from the start.
template <typename Cell>
py::array MapView(const landscape::tSquareMap<Cell>& map, const py::dtype& type, Strides innerShape,
                  py::ssize_t itemBytes, const py::handle& base) {
  const py::ssize_t side = map.Side();
  const py::ssize_t cell = sizeof(Cell);
  Strides shape{side, side};
  // Row index y steps one cell and column index x steps a whole column. With side 129, the element
  // at row 2, column 3 lies 3 x 129 + 2 = 389 cells in.
  Strides strides{cell, cell * side};
  // Each inner axis steps itemBytes within a cell. For normals (a 4-float cell, itemBytes 4,
  // extent 3) the last axis reads x, y and z, and the cell stride of sizeof(Cell) skips w.
  for (const py::ssize_t extent : innerShape) {
    shape.push_back(extent);
    strides.push_back(itemBytes);
  }
  return ReadOnlyView(type, shape, strides, map.Data(), base);
}

}  // namespace

Landscape::Landscape(CoreBuild build, app::KeptSettings settings)
    : build_(std::move(build)), settings_(std::move(settings)) {}

py::array Landscape::Heights(const py::object& self) {
  const Landscape& l = self.cast<const Landscape&>();
  // Heights have no inner axis, so innerShape is empty and itemBytes goes unused.
  return MapView(l.build_.Built->Landscape.HeightMap, py::dtype::of<float>(), {}, 0, self);
}

py::array Landscape::Normals(const py::object& self) {
  const Landscape& l = self.cast<const Landscape&>();
  // Each cell is the vector (x, y, z, w); the array shows the first three.
  return MapView(l.build_.Built->Landscape.NormalMap, py::dtype::of<float>(), {3}, sizeof(float), self);
}

py::object Landscape::Flow(const py::object& self) {
  const Landscape& l = self.cast<const Landscape&>();
  const landscape::tMapOfCount& area = l.build_.Built->Landscape.DrainageArea();
  // An empty drainage map means the build routed no water, and Python gets None instead of a
  // zero-size array.
  if (area.Empty()) return py::none();
  return MapView(area, py::dtype::of<std::uint32_t>(), {}, 0, self);
}

py::object Landscape::Light(const py::object& self) {
  const Landscape& l = self.cast<const Landscape&>();
  const landscape::tMapOfSingle& light = l.build_.Built->Landscape.LightMap;
  if (light.Empty()) return py::none();
  return MapView(light, py::dtype::of<float>(), {}, 0, self);
}

py::object Landscape::Texture(const py::object& self) {
  Landscape& l = self.cast<Landscape&>();
  app::StandaloneLandscape& built = *l.build_.Built;
  // Without land cover there are no tile textures to assemble.
  if (!built.Landscape.LandCover) return py::none();
  // Built on every call, even when the buffer is cached, because its Side gives the array's shape.
  const exporting::TileTextures tiles(built.Landscape, built.Library);
  const py::ssize_t side = tiles.Side();
  // Formed only on the first call, so later reads view the same buffer. Each RowRgb call fills
  // side x 3 bytes; a side of 512 needs 786432 bytes in all.
  if (!l.texture_) {
    l.texture_.emplace(static_cast<std::size_t>(side * side * 3));
    for (int row = 0; row < side; ++row) tiles.RowRgb(row, l.texture_->data() + static_cast<std::size_t>(row) * side * 3);
  }
  // Packed RGB in row order: the row stride is side x 3 bytes, the pixel stride 3 and the channel
  // stride 1.
  return ReadOnlyView(py::dtype::of<std::uint8_t>(), {side, side, 3}, {side * 3, 3, 1}, l.texture_->data(), self);
}

py::array Landscape::Map(int side) const {
  app::MapPicture picture;
  {
    // The picture reads this landscape alone and none of the engine's
    // program-wide state: other Python threads may go on.
    py::gil_scoped_release released;
    picture = app::MakeMapPicture(build_.Built->Landscape, build_.Built->Library, side);
  }
  // The array takes the picture's pixels over, without copying them.
  auto* pixels = new std::vector<std::uint8_t>(std::move(picture.Rgb));
  const py::capsule owner(pixels, [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); });
  return ReadOnlyView(py::dtype::of<std::uint8_t>(), {picture.Height, picture.Width, 3},
                      {static_cast<py::ssize_t>(picture.Width) * 3, 3, 1}, pixels->data(), owner);
}

py::dict Landscape::Settings() const { return KeywordsOf(settings_); }

py::dict Landscape::Summary() const {
  // The summary is stored as JSON text and parsed by Python's json module on each access, so each
  // call returns a new dict.
  return py::module_::import("json").attr("loads")(build_.SummaryJson).cast<py::dict>();
}

std::string Landscape::Repr() const {
  const app::PanelSettings panel = settings_.Panel();
  // MapSize counts cells and the grid has one more point a side: 128 cells give 129 x 129 heights.
  const int points = build_.Built->Landscape.MapSize + 1;
  return "<orvanta.Landscape depth " + std::to_string(panel.Depth) + ", seed " + std::to_string(panel.Seed) + ": " +
         std::to_string(points) + " x " + std::to_string(points) + " heights>";
}

py::list Landscape::Export(const py::object& folderPath, const py::object& formats, const std::string& prefix,
                           long long meshTriangles, const py::object& cancel) {
  // os.fspath accepts both str and path-like objects.
  const std::string folder = py::module_::import("os").attr("fspath")(folderPath).cast<std::string>();
  if (folder.empty()) throw py::value_error("export needs a folder name");
  if (meshTriangles < 0)
    throw py::value_error("mesh_triangles must be 0 (full resolution) or more, not " + std::to_string(meshTriangles));
  app::ExportRequest request{.Folder = folder, .Prefix = prefix, .Kinds = {},
                             .MeshTriangles = static_cast<std::size_t>(meshTriangles)};
  if (formats.is_none()) {
    request.Kinds = app::ApplyingKinds(settings_.Panel());
  } else {
    // A str is itself iterable, so without this check "png16" would be walked one character at a
    // time.
    if (PyUnicode_Check(formats.ptr()))
      throw py::type_error("formats must be a list of kind names, not the string " + std::string(py::repr(formats)));
    for (const py::handle& name : formats) {
      const auto* info = std::find_if(std::begin(app::kExportKinds), std::end(app::kExportKinds),
                                      [&](const app::ExportKindInfo& i) {
                                        // Non-string items never match, so they reach the
                                        // ValueError below instead of failing inside the cast.
                                        return PyUnicode_Check(name.ptr()) && i.Option == name.cast<std::string>();
                                      });
      if (info == std::end(app::kExportKinds))
        throw py::value_error("formats: " + std::string(py::repr(name)) + " is not one of " + ExportKindNames());
      // A name given twice only sets the same bit again.
      request.Kinds.set(static_cast<std::size_t>(info->Kind));
    }
  }
  std::vector<std::string> written;
  app::StandaloneLandscape& built = *build_.Built;
  RunEngineWork(
      [&] {
        // Paths arrive through the callback in the order the export writes them, and the returned
        // list keeps that order.
        app::ExportLandscape(built.Landscape, {settings_, built.Library, built.Classes}, request,
                             [&](const std::string& path) { written.push_back(path); });
      },
      StopFrom(cancel));
  py::list paths;
  for (const std::string& path : written) paths.append(path);
  return paths;
}

std::string ExportKindNames() {
  std::string kinds;
  // The separator goes only between names, giving "a, b, c".
  for (const app::ExportKindInfo& i : app::kExportKinds) kinds += (kinds.empty() ? "" : ", ") + std::string(i.Option);
  return kinds;
}

StopAsk StopFrom(const py::object& cancel) {
  // With None, the stop never calls into Python.
  if (cancel.is_none()) return [] { return false; };
  if (!PyCallable_Check(cancel.ptr()))
    throw py::type_error("cancel must be a callable or None, not " + std::string(py::repr(cancel)));
  // The lambda copies cancel, which holds a reference that keeps the callable alive as long as the
  // stop.
  return [cancel] {
    // The result is judged by Python truthiness. PyObject_IsTrue returns -1 when that test raises,
    // and the pending Python error is then rethrown.
    const int truth = PyObject_IsTrue(cancel().ptr());
    if (truth < 0) throw py::error_already_set();
    return truth == 1;
  };
}

}  // namespace orvanta_python
