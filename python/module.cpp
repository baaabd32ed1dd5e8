// orvanta._orvanta: the compiled part of the Python module orvanta, over
// app/core. orvanta/__init__.py shows it as orvanta and adds the batches.
#include <dlfcn.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "app/core/cancellation.h"
#include "app/core/map_picture.h"
#include "app/core/texture_image_search.h"
#include "export/atomic_file.h"
#include "keyword_settings.h"
#include "landscape/memory_budget.h"
#include "landscape_object.h"

namespace py = pybind11;
using orvanta_python::Landscape;

namespace {

// The folder of this module's shared object, empty when the system does not say.
std::string ModuleFolder() {
  Dl_info info{};
  // A return of 0 means the address lies in no loaded object, and a null file name is treated the
  // same way. The address of this function picks out the module's own shared object.
  if (dladdr(reinterpret_cast<const void*>(&ModuleFolder), &info) == 0 || !info.dli_fname) return {};
  std::error_code error;
  // canonical resolves symlinks, so the parent is the real folder. The error_code overload reports
  // failure instead of throwing, and a failure yields an empty string.
  const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::string() : file.parent_path().string();
}

// The folder a build reads the seven texture images from: images, which must
// be a folder, or by default the images installed beside this module (for a
// module in its build tree, the source's assets).
std::string ImagesFolder(const py::object& images) {
  if (images.is_none()) {
    // Static, so the installed folders are looked up once per process, on the first build without
    // images. Later builds reuse that list.
    static const std::vector<std::string> installed =
        app::InstalledTextureFolders(ModuleFolder(), ORVANTA_PYTHON_TEXTURES_RELATIVE);
    // The first candidate wins. When none is found the folder is an empty string and is passed on
    // as it is.
    return installed.empty() ? std::string() : installed.front();
  }
  const std::string folder = py::module_::import("os").attr("fspath")(images).cast<std::string>();
  std::error_code error;
  // The error_code overload returns false instead of throwing when the path cannot be examined, so
  // a missing folder and an unreadable one both end in FileNotFoundError.
  if (!std::filesystem::is_directory(folder, error)) {
    const std::string message = "images folder " + folder + " does not exist (it should hold the seven texture images)";
    // Setting the Python error first and throwing error_already_set makes Python see
    // FileNotFoundError itself, not a translated C++ exception.
    PyErr_SetString(PyExc_FileNotFoundError, message.c_str());
    throw py::error_already_set();
  }
  return folder;
}

Landscape Build(const py::object& settings, const py::object& images, const py::object& cancel,
                 const py::kwargs& controls) {
  // Settings, folder and stop are all resolved before the build, so a bad keyword, a missing
  // folder or a non-callable cancel raises before any work starts.
  app::KeptSettings kept = orvanta_python::SettingsFrom(settings, controls);
  const std::string folder = ImagesFolder(images);
  const orvanta_python::StopAsk stop = orvanta_python::StopFrom(cancel);
  const app::PanelSettings panel = kept.Panel();
  orvanta_python::CoreBuild built;
  try {
    // Only bad_alloc becomes a MemoryError here, with a message built from the depth. Other
    // exceptions pass on to the registered translator or pybind11's own.
    built = orvanta_python::BuildThroughCore(panel, folder, stop);
  } catch (const std::bad_alloc&) {
    PyErr_SetString(PyExc_MemoryError, landscape::NotEnoughMemoryMessage(panel.Depth).c_str());
    throw py::error_already_set();
  }
  // The kept settings travel with the landscape, so its settings property can report them later.
  return Landscape(std::move(built), std::move(kept));
}

const char* const kModuleDoc = R"(Orvanta's landscapes from Python.

build() grows a fractal landscape from a seed, shapes, shades and textures it
exactly as the Orvanta window and orvanta-gen do (equal settings give
bit-identical heights and textures), and returns a Landscape whose maps are
numpy arrays. controls() lists the settings that build() takes.

Builds in one process run one at a time: the engine keeps program-wide state,
so a build waits until the one under way has ended. A build releases the GIL
while it runs, so other Python threads go on meanwhile.)";

// Built at module load: ControlsHelp is appended, so the docstring lists the controls that build()
// takes.
std::string BuildDoc() {
  return R"(Builds a landscape and returns it as a Landscape.

settings: None (every control at its default), a dict of control settings
    named as the keywords below (or as a settings file names them, "sea-level"),
    or the path of a settings file (saved by the window, by orvanta-gen
    --save-settings or Landscape.export's landscape.json).
images: the folder of the seven texture images; by default the images
    installed with Orvanta.
cancel: None, or a callable asked every few milliseconds while the build runs;
    when it returns something true the build stops and raises Cancelled.
    Ctrl+C (KeyboardInterrupt) stops it too.
**controls: a setting for each control, replacing the settings' entry.

Raises TypeError for an unknown keyword or a value of the wrong type,
ValueError for a value outside its control's range (in orvanta-gen's words:
"depth is 26, outside its range 3..25") or a settings file that cannot be read,
FileNotFoundError for a missing images folder, all before anything is built;
MemoryError when the landscape does not fit in the memory available; Cancelled.

Builds in one process run one at a time (the engine keeps program-wide state):
a second build from another thread waits for the first to end. The GIL is
released while the build runs.

Controls (keyword: what it accepts, its default):
)" + orvanta_python::ControlsHelp();
}

// The kind names come from ExportKindNames, the same list Export matches formats against.
std::string ExportDoc() {
  return R"(Writes the landscape's files into folder (made when missing), byte for byte as
orvanta-gen --export and the window's "Export..." write them, each file whole
or not at all, and landscape.json last. Returns the paths written.

formats: None for every kind that applies, or a list of kind names: )" +
         orvanta_python::ExportKindNames() + R"(.
prefix: "isle" names the files isle-heights.png, ...
mesh_triangles: the meshes' triangle budget; 0 for full resolution.
cancel: as for build(); the files already written stay.

Runs like a build: one at a time in the process, the GIL released. Raises
ValueError for an unknown kind, a kind that does not apply (texture with land
cover off, flow with river erosion and rivers off) or a prefix that cannot name
files; OSError when a file cannot be written; Cancelled.)";
}

}  // namespace

PYBIND11_MODULE(_orvanta, m) {
  m.doc() = kModuleDoc;

  // Static, so the exception object outlives this init function, and the translator lambda can
  // reach it without a capture.
  static py::exception<app::OperationCancelled> cancelled(m, "Cancelled");
  cancelled.attr("__doc__") = "Raised by a build or an export that was cancelled: its cancel callable returned true.";
  // Exception types not caught below escape the lambda, and pybind11 passes them on to its other
  // translators.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      // A null exception_ptr leaves nothing to translate.
      if (failure) std::rethrow_exception(failure);
    } catch (const app::OperationCancelled& e) {
      // Raises the module's Cancelled with the C++ message.
      cancelled(e.what());
    } catch (const landscape::NotEnoughMemoryError& e) {
      // Gives a MemoryError raised inside the engine the same Python type as the bad_alloc caught
      // in Build.
      PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const exporting::WriteError& e) {
      // A failed file write reaches Python as OSError, as the export docstring promises.
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });

  // Registered without an init, so Python code cannot construct a Landscape; build() is its only
  // source.
  py::class_<Landscape>(m, "Landscape", R"(A built landscape.

Its maps are numpy arrays that look at the landscape's own memory (no copy):
read-only, and keeping the landscape alive while any of them remains, so the
Landscape itself may be dropped. Made by build(); not constructed directly.)")
      .def_property_readonly("heights", &Landscape::Heights,
                             "The heights, float32 (n + 1) x (n + 1) for a map of n cells a side: row y, column x, "
                             "as every export and orvanta-gen --heights lay them out.")
      .def_property_readonly("texture", &Landscape::Texture,
                             "Every tile texture in one picture, uint8 H x W x 3 (red, green, blue), as the texture "
                             "export writes it; None with land cover off. Formed on the first use.")
      .def_property_readonly("light", &Landscape::Light,
                             "The light map, float32, (n + 1) x texels per cell on each side: row, column; 0 in "
                             "shadow, 1 in full light.")
      .def_property_readonly("normals", &Landscape::Normals,
                             "The normal of each point, float32 (n + 1) x (n + 1) x 3: row y, column x, then the "
                             "components x, y, z of the shading frame, in which y points up. Each is the mean of the "
                             "unit normals of the four triangles around the point, as the shading computes it.")
      .def_property_readonly("flow", &Landscape::Flow,
                             "The drainage area, uint32 (n + 1) x (n + 1) laid out as the heights: the number of "
                             "points whose water runs through each point, itself included, as the build routed it "
                             "(the flow map export draws it); None when the build routed none (river_erosion 0 and "
                             "rivers off).")
      .def("map", &Landscape::Map, py::arg("size") = app::kDefaultMapPictureSide,
           "The map picture, as the window's overview map and orvanta-gen --map show the landscape from straight "
           "above: uint8 size x size x 3 (red, green, blue), row 0 at the top, the second map index down the rows "
           "as every export lays it out; each pixel the exact mean of the lit texture it covers (with land cover "
           "off, the heights hill-shaded in grey). size: 16 to 8192; ValueError otherwise.")
      .def_property_readonly("settings", &Landscape::Settings,
                             "The settings that made the landscape, as build()'s keywords: build(**settings) makes "
                             "it again.")
      .def_property_readonly("summary", &Landscape::Summary,
                             "What orvanta-gen --summary prints: map_size, min_height, max_height, heights_min, "
                             "heights_max, tile_size and the seconds each pipeline step took.")
      .def("export", &Landscape::Export, py::arg("folder"), py::arg("formats") = py::none(), py::arg("prefix") = "",
           py::arg("mesh_triangles") = 0, py::kw_only(), py::arg("cancel") = py::none(),
           ExportDoc().c_str())
      .def("__repr__", &Landscape::Repr);

  // ControlTable is bound directly, so the dicts it returns come straight from the engine's
  // control definitions.
  m.def("controls", &orvanta_python::ControlTable,
        "The controls that build() takes, in the order of the window's pages: one dict per control with key (the "
        "keyword), page, minimum, maximum, default, help, and for the land-cover scheme its choices.");

  // settings may be positional, but images and cancel are keyword-only. Build's kwargs gather
  // every other keyword as a control setting.
  m.def("build", &Build, py::arg("settings") = py::none(), py::kw_only(), py::arg("images") = py::none(),
        py::arg("cancel") = py::none(), BuildDoc().c_str());

}
