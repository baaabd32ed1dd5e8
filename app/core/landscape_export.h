#pragma once
// Exporting a built landscape: heightmaps, normal, light and splat maps, the
// texture, a mesh as glTF and OBJ, and the landscape.json sidecar that says
// what made them. Written once for the window's "Export…" and orvanta-gen
// --export, so that both write the same files byte for byte.
#include <array>
#include <bitset>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/land_cover_classes.h"
#include "app/core/landscape_build.h"
#include "app/core/panel_controls.h"
#include "app/core/settings_file.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"

namespace app {

// The kinds of file an export writes, in the order landscape.json lists them.
enum class ExportKind { HeightsPng16, HeightsR16, HeightsExr, Normals, Light, Texture, Splat, Flow, Gltf, Obj };

struct ExportKindInfo {
  ExportKind Kind;
  std::string_view Option;  // orvanta-gen's name in --formats
  std::string_view Label;   // the export dialog's check box
  std::array<std::string_view, 2> Files;  // the file names it writes (the second may be empty)
};

// Every kind, in that order.
inline constexpr ExportKindInfo kExportKinds[] = {
    {ExportKind::HeightsPng16, "png16", "Heightmap, 16-bit PNG", {"heights.png", ""}},
    {ExportKind::HeightsR16, "r16", "Heightmap, RAW16", {"heights.r16", ""}},
    {ExportKind::HeightsExr, "exr", "Heights, OpenEXR float", {"heights.exr", ""}},
    {ExportKind::Normals, "normals", "Normal map", {"normals.png", ""}},
    {ExportKind::Light, "light", "Light map", {"light.png", ""}},
    {ExportKind::Texture, "texture", "Texture", {"texture.png", ""}},
    {ExportKind::Splat, "splat", "Splat maps", {"splat0.png", "splat1.png"}},
    {ExportKind::Flow, "flow", "Flow map", {"flow.png", ""}},
    {ExportKind::Gltf, "gltf", "Mesh, glTF binary", {"landscape.glb", ""}},
    {ExportKind::Obj, "obj", "Mesh, OBJ", {"landscape.obj", "landscape.mtl"}},
};
inline constexpr std::size_t kExportKindCount = std::size(kExportKinds);
// Written by every export, after the others.
inline constexpr std::string_view kSidecarFile = "landscape.json";

using ExportKinds = std::bitset<kExportKindCount>;

constexpr const ExportKindInfo& InfoOf(ExportKind kind) { return kExportKinds[static_cast<std::size_t>(kind)]; }

// Whether kind has something to write for a landscape built with settings:
// heights, normals and meshes always; the light map and texture with land
// cover on; splat maps with land cover on and a scheme that classifies
// ("Flashy", "Realistic"); the flow map with River erosion or Rivers on. The reason it has not, for a message, is
// KindRefusal's.
bool KindApplies(ExportKind kind, const PanelSettings& settings);
// "land cover is off", "the land-cover scheme records no classes", "river
// erosion and rivers are off", or "".
std::string KindRefusal(ExportKind kind, const PanelSettings& settings);
// Every kind that applies.
ExportKinds ApplyingKinds(const PanelSettings& settings);

// What a build must keep for an export of kinds: the light map (with the
// normal map it is formed from), the splat layers. A window that exports after
// the build keeps the layers (nothing can classify the texels again) and
// recomputes the maps instead.
KeptForExport KeptFor(const ExportKinds& kinds);

// A file name with the export's prefix: "heights.png", or "P-heights.png" for
// prefix "P".
std::string PrefixedName(std::string_view prefix, std::string_view file);

// The longest file name the system takes, in bytes.
inline constexpr std::size_t kLongestFileName = 255;

// Why a prefix cannot be a plain part of the files' names, or "": it holds a
// "/" or a control character, starts with "." (hiding the files), or makes a
// name longer than kLongestFileName. Such as "a file-name prefix cannot
// contain /".
std::string PrefixRefusal(std::string_view prefix);

// The triangles of the full-resolution mesh of a landscape of depth: two per
// grid cell.
std::size_t FullMeshTriangles(int depth);

struct ExportRequest {
  std::string Folder;  // made when missing
  std::string Prefix;
  ExportKinds Kinds;
  std::size_t MeshTriangles = 0;  // the meshes' triangle budget; 0: full resolution
};

// The paths an export of request writes, in the kinds' order, the sidecar last.
std::vector<std::string> ExportPaths(const ExportRequest& request);

// What the export reads besides the landscape.
struct ExportSources {
  const KeptSettings& Settings;  // what made the landscape (and the view), for landscape.json
  platform::TGLMaterialLibrary& Library;  // holding its tile textures
  const LandCoverClassMap& Classes;  // its splat layers, for the splat maps
};

// Writes the request's files for a built landscape, all of them or none,
// then the sidecar: a settings file of format kLandscapeFileFormat holding
// the settings, followed by the map size, tile size, the renderer's scale, the
// lowest and highest height in height units and in the mesh's world units
// (with the units per column, height unit and row), the texture's size, the
// meshes' triangle count, and the files written. Makes the folder when
// missing. The meshes and normals.png share the normals of the mesh's own
// frame (export/mesh_normals.h). Reads the light map when the build kept it
// and otherwise computes it again, releasing it afterwards. Sets the
// landscape's TaskName to "Writing <file>" and TaskProgress to the share of
// files written, and yields between and inside files, so a yield hook that
// throws (a cancel) stops it. The files are formed on both cores and synced to
// the disk on a thread of their own under temporary names while the next is
// formed; once every one is complete they are renamed into place, the sidecar
// last. On any way out before that (a failure, a cancel, a stop of the
// process) no file of this export is left, nor a folder it made.
// onFileWritten(path), when given, follows each file's renaming, on the
// calling thread, by the end of the export.
// Throws std::invalid_argument, before writing anything, for a kind that does
// not apply or a prefix that cannot name files; exporting::WriteError naming
// the folder when it cannot be written into, or the first file that failed
// and the reason; std::runtime_error when the mesh cannot be simplified to
// its budget.
void ExportLandscape(landscape::tGLFractalHDS& landscape, const ExportSources& sources, const ExportRequest& request,
                     const std::function<void(const std::string& path)>& onFileWritten = {});

}  // namespace app
