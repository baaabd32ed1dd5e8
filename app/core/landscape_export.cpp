#include "app/core/landscape_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "app/core/output_checks.h"
#include "export/atomic_file.h"
#include "export/commit_queue.h"
#include "export/flow_png.h"
#include "export/gltf_file.h"
#include "export/height_files.h"
#include "export/obj_file.h"
#include "export/shading_images.h"
#include "export/splat_png.h"
#include "export/terrain_mesh.h"
#include "export/texture_png.h"
#include "landscape/both_cores.h"
#include "landscape/progress.h"

namespace app {
namespace {

using exporting::AxisScale;

bool Classifies(int quality) {
  return quality == static_cast<int>(LandCoverQuality::Flashy) ||
         quality == static_cast<int>(LandCoverQuality::Realistic);
}

bool Wanted(const ExportKinds& kinds, ExportKind kind) { return kinds.test(static_cast<std::size_t>(kind)); }

bool NeedsMesh(const ExportKinds& kinds) { return Wanted(kinds, ExportKind::Gltf) || Wanted(kinds, ExportKind::Obj); }

// The mesh's frame, in which the landscape stands as the view shows it: a grid
// step is the renderer's Scale x along the first map axis and y along the
// second, a height unit its z / 128.
AxisScale MeshFrame(const landscape::tGLCustomRandomHDS& l) {
  const platform::TGLCoordinates& s = l.RendererScale();
  return {s.x, s.z / 128.0, s.y};
}

// The names of the files an export writes, prefixed, in the kinds' order, the
// sidecar last.
std::vector<std::string> FileNames(const ExportRequest& request) {
  std::vector<std::string> names;
  for (const ExportKindInfo& info : kExportKinds) {
    if (!Wanted(request.Kinds, info.Kind)) continue;
    for (std::string_view file : info.Files)
      if (!file.empty()) names.push_back(PrefixedName(request.Prefix, file));
  }
  names.push_back(PrefixedName(request.Prefix, kSidecarFile));
  return names;
}

// Releases the normal and light maps on every way out when the export had to
// compute them for the light map, so that the landscape holds no more than
// after its build.
class RecomputedMaps {
 public:
  RecomputedMaps(landscape::tGLFractalHDS& l, bool light) : l_(l) {
    if (light && l.LightMap.Empty()) {
      computed_ = true;
      l.RecomputeShadingMaps(light);
    }
  }
  ~RecomputedMaps() {
    if (!computed_) return;
    l_.NormalMap.Release();
    l_.LightMap.Release();
  }
  RecomputedMaps(const RecomputedMaps&) = delete;
  RecomputedMaps& operator=(const RecomputedMaps&) = delete;

 private:
  landscape::tGLFractalHDS& l_;
  bool computed_ = false;
};

// How long the export waits for its last commits between yields.
constexpr std::chrono::milliseconds kCommitWait{10};

// The folder of an export and those above it that were missing, made for it
// and removed again, when empty, unless the export completes: a failed export
// leaves no folder of its own behind.
class MadeFolders {
 public:
  explicit MadeFolders(const std::string& folder) {
    if (folder.empty()) return;
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    std::filesystem::path start = std::filesystem::path(folder).lexically_normal();
    if (!start.has_filename()) start = start.parent_path();  // "out/" is "out"
    for (std::filesystem::path p = start; !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path()) break;
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
      if (::mkdir(p->c_str(), 0777) != 0 && errno != EEXIST)
        throw exporting::WriteError(folder, "cannot make the folder " + p->string() + ": " + std::strerror(errno));
      made_.push_back(*p);
    }
  }
  ~MadeFolders() {
    for (auto p = made_.rbegin(); p != made_.rend(); ++p) ::rmdir(p->c_str());
  }
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  void Keep() { made_.clear(); }

 private:
  std::vector<std::filesystem::path> made_;  // outermost first
};

// Names files in the folder, reports their progress on the landscape, and
// completes them on a thread of their own, so that one goes to the disk while
// the next is formed; publishes them all once the last is complete. A file
// counts as written once handed over for its completion; onFileWritten
// follows the publication. Keeps the failure of any file that happened first
// (WriteError::Order) for the export's message.
class FileSteps {
 public:
  FileSteps(landscape::tGLFractalHDS& l, const ExportRequest& request,
            const std::function<void(const std::string&)>& onFileWritten)
      : l_(l),
        request_(request),
        onFileWritten_(onFileWritten),
        total_(FileNames(request).size()),
        commits_([this](std::exception_ptr failure) { Note(failure); }) {}

  std::string Name(std::string_view file) const { return PrefixedName(request_.Prefix, file); }
  std::string Path(std::string_view file) const { return (std::filesystem::path(request_.Folder) / Name(file)).string(); }

  // Before forming file: the task name and share, a yield, and a look at the
  // completions so far (a failed one ends the export here).
  void Start(std::string_view file) {
    l_.TaskName = "Writing " + Name(file);
    l_.TaskProgress = landscape::PercentageOf(static_cast<int>(written_), static_cast<int>(total_));
    landscape::YieldToUserInterface();
    commits_.Completed();
  }
  // The file's temporary, to be handed to Commit once written.
  std::unique_ptr<exporting::AtomicFile> Open(std::string_view file) {
    return Noting([&] { return std::make_unique<exporting::AtomicFile>(Path(file)); });
  }
  void Commit(std::unique_ptr<exporting::AtomicFile> file) {
    commits_.Complete(std::move(file));
    ++written_;
  }
  // Waits for the last completions, yielding meanwhile, then publishes every
  // file.
  void Finish() {
    while (!commits_.AllDone(kCommitWait)) landscape::YieldToUserInterface();
    const std::vector<std::string> paths = Noting([&] { return commits_.PublishAll(); });
    if (onFileWritten_)
      for (const std::string& path : paths) onFileWritten_(path);
  }

  // Runs work, noting a WriteError it throws before passing it on.
  template <typename Work>
  auto Noting(Work work) -> decltype(work()) {
    try {
      return work();
    } catch (const exporting::WriteError&) {
      Note(std::current_exception());
      throw;
    }
  }
  // Throws the first file failure noted, if any.
  void RethrowFirstFailure() {
    std::lock_guard lock(failureMutex_);
    if (firstFailure_) std::rethrow_exception(firstFailure_);
  }

 private:
  void Note(std::exception_ptr failure) {
    std::uint64_t order = UINT64_MAX;
    try {
      std::rethrow_exception(failure);
    } catch (const exporting::WriteError& e) {
      order = e.Order();
    } catch (...) {
    }
    std::lock_guard lock(failureMutex_);
    if (!firstFailure_ || order < firstOrder_) {
      firstFailure_ = failure;
      firstOrder_ = order;
    }
  }

  landscape::tGLFractalHDS& l_;
  const ExportRequest& request_;
  const std::function<void(const std::string&)>& onFileWritten_;
  std::size_t total_;
  std::atomic<std::size_t> written_ = 0;  // Commit may come from a helper thread
  std::mutex failureMutex_;
  std::exception_ptr firstFailure_;
  std::uint64_t firstOrder_ = UINT64_MAX;
  exporting::CommitQueue commits_;  // last: its thread may note a failure
};

// Writes one file through write(file) as a step.
template <typename Write>
void Step(FileSteps& steps, std::string_view name, Write write) {
  steps.Start(name);
  std::unique_ptr<exporting::AtomicFile> file = steps.Open(name);
  steps.Noting([&] { write(*file); });
  steps.Commit(std::move(file));
}

nlohmann::ordered_json SidecarJson(const landscape::tGLFractalHDS& l, const KeptSettings& settings,
                                   const exporting::HeightBounds& bounds, std::size_t meshTriangles,
                                   const std::vector<std::string>& files) {
  nlohmann::ordered_json j = SettingsJson(settings, kLandscapeFileFormat);
  const AxisScale world = MeshFrame(l);
  const platform::TGLCoordinates& scale = l.RendererScale();
  j["map-size"] = l.MapSize;
  j["tile-size"] = l.TerrainRenderer()->TileSize();
  j["scale"] = {{"x", scale.x}, {"y", scale.y}, {"z", scale.z}};
  j["heights"] = {{"lowest", bounds.Lowest}, {"highest", bounds.Highest}};
  j["world"] = {{"lowest", static_cast<float>(bounds.Lowest * static_cast<long double>(world.Y))},
                {"highest", static_cast<float>(bounds.Highest * static_cast<long double>(world.Y))},
                {"x-per-column", world.X},
                {"y-per-height-unit", world.Y},
                {"z-per-row", world.Z}};
  if (l.LandCover) j["texture-size"] = l.TextureSide();
  if (meshTriangles > 0) j["mesh-triangles"] = meshTriangles;
  j["files"] = files;
  return j;
}

// Forms and writes every file of the request into steps, then publishes them.
void WriteFiles(landscape::tGLFractalHDS& l, const ExportSources& sources, const ExportRequest& request,
                FileSteps& steps) {
  const ExportKinds& kinds = request.Kinds;
  const exporting::HeightBounds bounds = exporting::BoundsOf(l.HeightMap);
  const RecomputedMaps maps(l, Wanted(kinds, ExportKind::Light));

  // The meshes first: the OBJ's hundreds of megabytes then go to the disk
  // while the texture is compressed. The full grid is formed from the maps as
  // the files are written; only a simplified mesh is held whole.
  const bool textured = l.LandCover && l.TilesPerSide() > 0;
  std::optional<exporting::GridMeshSource> grid;
  exporting::TerrainMesh simplified;
  std::optional<exporting::MeshArrays> simplifiedArrays;
  const exporting::MeshSource* mesh = nullptr;
  if (NeedsMesh(kinds)) {
    steps.Start(Wanted(kinds, ExportKind::Obj) ? "landscape.obj" : "landscape.glb");
    mesh = &grid.emplace(l.HeightMap, MeshFrame(l), l.Cyclic(), textured);
    if (request.MeshTriangles > 0 && request.MeshTriangles < grid->TriangleCount()) {
      simplified = exporting::GridMesh(l.HeightMap, MeshFrame(l), l.Cyclic(), textured);
      exporting::SimplifyMesh(simplified, request.MeshTriangles);
      mesh = &simplifiedArrays.emplace(simplified);
    }
  }
  const std::size_t meshTriangles = mesh ? mesh->TriangleCount() : 0;
  if (Wanted(kinds, ExportKind::Obj)) {
    std::unique_ptr<exporting::AtomicFile> obj = steps.Open("landscape.obj");
    std::unique_ptr<exporting::AtomicFile> mtl = steps.Open("landscape.mtl");
    const std::string texture = Wanted(kinds, ExportKind::Texture) ? steps.Name("texture.png") : "";
    steps.Noting([&] { exporting::WriteObj(*obj, *mtl, steps.Name("landscape.mtl"), *mesh, texture); });
    steps.Commit(std::move(obj));
    steps.Commit(std::move(mtl));
  }

  // The texture's one encoding, for texture.png and the glTF file.
  std::vector<std::uint8_t> texturePng;
  if (textured && (Wanted(kinds, ExportKind::Texture) || Wanted(kinds, ExportKind::Gltf))) {
    steps.Start(Wanted(kinds, ExportKind::Texture) ? "texture.png" : "landscape.glb");
    texturePng = exporting::EncodeTexturePng(steps.Path("texture.png"), l, sources.Library);
  }

  // The files made on this thread alone first, while the helper writes the
  // texture and the glTF file; the pictures after them, on both cores.
  auto writeMaps = [&](std::stop_token) {
    if (Wanted(kinds, ExportKind::HeightsExr))
      Step(steps, "heights.exr", [&](exporting::AtomicFile& file) { exporting::WriteHeightsExr(file, l.HeightMap); });
    if (Wanted(kinds, ExportKind::HeightsR16))
      Step(steps, "heights.r16",
           [&](exporting::AtomicFile& file) { exporting::WriteHeightsR16(file, l.HeightMap, bounds); });
    if (Wanted(kinds, ExportKind::HeightsPng16))
      Step(steps, "heights.png",
           [&](exporting::AtomicFile& file) { exporting::WriteHeightsPng16(file, l.HeightMap, bounds); });
    if (Wanted(kinds, ExportKind::Normals))
      Step(steps, "normals.png", [&](exporting::AtomicFile& file) {
        exporting::WriteNormalsPng(file, l.HeightMap, MeshFrame(l), l.Cyclic());
      });
    if (Wanted(kinds, ExportKind::Light))
      Step(steps, "light.png", [&](exporting::AtomicFile& file) { exporting::WriteLightPng(file, l.LightMap); });
    if (Wanted(kinds, ExportKind::Splat)) {
      const int side = sources.Classes.Side();
      Step(steps, "splat0.png", [&](exporting::AtomicFile& file) {
        exporting::WriteSplatPng(file, sources.Classes.Layers(), side, static_cast<int>(SplatLayer::Sea));
      });
      Step(steps, "splat1.png", [&](exporting::AtomicFile& file) {
        exporting::WriteSplatPng(file, sources.Classes.Layers(), side, static_cast<int>(SplatLayer::Grass));
      });
    }
    if (Wanted(kinds, ExportKind::Flow))
      Step(steps, "flow.png", [&](exporting::AtomicFile& file) { exporting::WriteFlowPng(file, l.DrainageArea()); });
  };
  // The texture and the glTF file are written on a helper thread, which
  // copies their tens of megabytes into the files (it never yields), while
  // this one writes the maps.
  auto writeTextureAndMesh = [&](std::stop_token) {
    if (Wanted(kinds, ExportKind::Texture)) {
      std::unique_ptr<exporting::AtomicFile> file = steps.Open("texture.png");
      file->Append(texturePng.data(), texturePng.size());
      steps.Commit(std::move(file));
    }
    if (Wanted(kinds, ExportKind::Gltf)) {
      std::unique_ptr<exporting::AtomicFile> file = steps.Open("landscape.glb");
      steps.Noting([&] { exporting::WriteGlbInto(*file, *mesh, texturePng.empty() ? nullptr : &texturePng); });
      steps.Commit(std::move(file));
    }
  };
  if (Wanted(kinds, ExportKind::Texture) || Wanted(kinds, ExportKind::Gltf)) {
    landscape::ShareWithHelperThread(writeTextureAndMesh, writeMaps);
  } else {
    writeMaps({});
  }
  simplified = {};
  texturePng = {};

  Step(steps, kSidecarFile, [&](exporting::AtomicFile& file) {
    std::vector<std::string> files = FileNames(request);
    files.pop_back();  // itself
    const std::string text = SidecarJson(l, sources.Settings, bounds, meshTriangles, files).dump(2) + "\n";
    file.Append(text.data(), text.size());
  });
  steps.Finish();
}

}  // namespace

bool KindApplies(ExportKind kind, const PanelSettings& settings) { return KindRefusal(kind, settings).empty(); }

std::string KindRefusal(ExportKind kind, const PanelSettings& settings) {
  switch (kind) {
    case ExportKind::Light:
    case ExportKind::Texture:
      return settings.LandCover ? "" : "land cover is off";
    case ExportKind::Splat:
      if (!settings.LandCover) return "land cover is off";
      return Classifies(settings.Quality) ? "" : "only the \"Flashy\" and \"Realistic\" land covers have classes";
    case ExportKind::Flow:
      return settings.RiverErosion > 0 || settings.Rivers ? "" : "river erosion and rivers are off";
    default: return "";
  }
}

ExportKinds ApplyingKinds(const PanelSettings& settings) {
  ExportKinds kinds;
  for (const ExportKindInfo& info : kExportKinds) kinds.set(static_cast<std::size_t>(info.Kind), KindApplies(info.Kind, settings));
  return kinds;
}

KeptForExport KeptFor(const ExportKinds& kinds) {
  return {.ShadingMaps = Wanted(kinds, ExportKind::Light),
          .LandCoverClasses = Wanted(kinds, ExportKind::Splat)};
}

std::string PrefixedName(std::string_view prefix, std::string_view file) {
  return prefix.empty() ? std::string(file) : std::string(prefix) + "-" + std::string(file);
}

std::string PrefixRefusal(std::string_view prefix) {
  if (prefix.find('/') != std::string_view::npos) return "a file-name prefix cannot contain /";
  for (const char c : prefix)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return "a file-name prefix cannot contain control characters such as a newline";
  if (!prefix.empty() && prefix.front() == '.') return "a file-name prefix cannot start with . (the files would be hidden)";
  std::size_t longestName = 0;
  for (const ExportKindInfo& info : kExportKinds)
    for (std::string_view file : info.Files) longestName = std::max(longestName, PrefixedName(prefix, file).size());
  longestName = std::max(longestName, PrefixedName(prefix, kSidecarFile).size());
  if (longestName > kLongestFileName)
    return "a file-name prefix of " + std::to_string(prefix.size()) + " bytes makes names longer than the " +
           std::to_string(kLongestFileName) + " bytes a file name may have";
  return "";
}

std::size_t FullMeshTriangles(int depth) {
  return exporting::GridTriangleCount((1 << std::clamp(depth, 0, 30)) + 1);
}

std::vector<std::string> ExportPaths(const ExportRequest& request) {
  std::vector<std::string> paths;
  for (const std::string& name : FileNames(request))
    paths.push_back((std::filesystem::path(request.Folder) / name).string());
  return paths;
}

void ExportLandscape(landscape::tGLFractalHDS& l, const ExportSources& sources, const ExportRequest& request,
                     const std::function<void(const std::string& path)>& onFileWritten) {
  const ExportKinds& kinds = request.Kinds;
  for (const ExportKindInfo& info : kExportKinds) {
    if (!Wanted(kinds, info.Kind)) continue;
    const std::string refusal = KindRefusal(info.Kind, sources.Settings.Panel());
    if (!refusal.empty()) throw std::invalid_argument(std::string(info.Option) + ": " + refusal);
  }
  if (const std::string refusal = PrefixRefusal(request.Prefix); !refusal.empty()) throw std::invalid_argument(refusal);
  if (Wanted(kinds, ExportKind::Splat) && (sources.Classes.Side() != l.TextureSide() || !sources.Classes.Complete()))
    throw std::invalid_argument("splat: the build did not record the land-cover class of every texel");
  if (Wanted(kinds, ExportKind::Flow) && l.DrainageArea().Side() != l.MapSize + 1)
    throw std::invalid_argument("flow: the build did not compute the drainage areas");

  if (!request.Folder.empty()) {
    OutputChecks checks;
    if (const std::string refusal = checks.FolderRefusal(request.Folder); !refusal.empty())
      throw exporting::WriteError(request.Folder, refusal);
  }
  // Declared before the files, so that they are gone before it removes the
  // folders it made.
  MadeFolders folders(request.Folder);
  FileSteps steps(l, request, onFileWritten);
  try {
    WriteFiles(l, sources, request, steps);
  } catch (const exporting::WriteError&) {
    // Of several files failing at once (a full disk), the first says why.
    steps.RethrowFirstFailure();
    throw;
  }
  folders.Keep();
  l.TaskProgress = 100;
}

}  // namespace app
