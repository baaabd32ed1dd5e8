/*
 * Builds the orvanta-gen parser from the control table and the output options, then parses argv
 * with CLI11. Every value is first caught as text or into its target. After parsing, the values
 * are read in a fixed order: control texts, map size, mesh budget, the settings file, and then the
 * control positions laid over the file. Export kinds are settled from the final settings, and the
 * images folder and every output are checked last. Any refusal goes through Refuse, which prints
 * to stderr and yields kBadCommandLine.
 */
#include "tools/gen_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/control_values.h"
#include "app/core/quoted_text.h"
#include "app/core/texture_image_search.h"

namespace tools {
namespace {

// Lists a switch as "--sea,--no-sea": its help line says the default, so the
// value each form stores ("{false}") need not be shown.
class GenHelpFormatter : public CLI::Formatter {
 public:
  // Removes every occurrence of each marker from the base formatter's name. find starts again from
  // the beginning after each erase, so repeated markers all go.
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    for (const std::string_view stored : {"{false}", "{true}"}) {
      std::size_t at = 0;
      while ((at = name.find(stored)) != std::string::npos) name.erase(at, stored.size());
    }
    return name;
  }
};

// The range as the help shows it.
std::string HelpRangeText(const app::PanelControl& control) {
  // Controls that take any integer have no useful bounds to print, so they get a fixed text in
  // place of RangeText.
  return control.AcceptsAnyInteger() ? "any 32-bit integer" : app::RangeText(control);
}

// The option of one control, in the group of its page: a switch with its
// "--no-" form for a check box, whose state lands in switches; otherwise the
// text as given, in text, read once everything is parsed (a scheme name for
// the radio group, a number in the control's range otherwise), so that every
// value is read by the one reading settings files use.
void AddControlOption(CLI::App& cli, const app::PanelControl& control, app::PanelSettings& switches,
                      std::string& text) {
  const std::string option(control.Key);
  const std::string help(control.Help);
  CLI::Option* added = nullptr;
  // Flag is a pointer to a PanelSettings member, so the parsed state is written straight into that
  // member of switches. The "!--no-" form stores the opposite value into the same member.
  if (control.Flag) {
    added = cli.add_flag("--" + option + ",!--no-" + option, switches.*control.Flag,
                         help + (control.Default ? " (default: on)" : " (default: off)"));
  } else if (control.Kind == app::ControlKind::RadioGroup) {
    // Joins the item keys of the quality names with commas for the help's type name. The default
    // is the name at the control's Default index, and at() throws if that index is past the list.
    std::string names;
    for (std::string_view name : app::kLandCoverQualityNames) names += (names.empty() ? "" : ",") + app::ItemKey(name);
    added = cli.add_option("--" + option, text, help)
                ->type_name("TEXT:{" + names + "}")
                ->default_str(app::ItemKey(app::kLandCoverQualityNames.at(static_cast<std::size_t>(control.Default))));
  } else {
    // The number stays text here and is read after parsing by ReadText, which applies the
    // control's range.
    added = cli.add_option("--" + option, text, help)
                ->type_name("INT:" + HelpRangeText(control))
                ->default_str(std::to_string(control.Default));
  }
  // The control's Page indexes the page titles, so each option is listed under its page's heading
  // in the help.
  const std::string_view page = app::kPanelPageTitles[static_cast<std::size_t>(control.Page)];
  added->group(std::string(page));
}

// What asks for an output that cannot be written as asked: an empty file name,
// a texture without land cover, two outputs on one file or one inside
// another's, a path where nothing can be written now. Empty when all is well.
std::string OutputProblem(const GenOptions& o, app::OutputChecks& checks) {
  // An export with an empty folder is checked here because RequestedOutputs adds no export paths
  // for it, so the loop below would never see it.
  if (o.Export && o.Export->Folder.empty()) return "--export needs a folder name";

  const std::vector<std::pair<std::string, std::string>> outputs = RequestedOutputs(o);
  for (const auto& [option, path] : outputs)
    if (path.empty()) return option + " needs a file name";
  // Land cover is read from the final settings, after the command line's positions have replaced
  // the file's entries.
  if (o.TextureFile && !o.Settings.Panel().LandCover)
    return "--texture needs land cover, which --no-land-cover turns off: no texture is made";
  if (o.Export) {
    if (const std::string refusal = app::PrefixRefusal(o.Export->Prefix); !refusal.empty())
      return "--prefix: " + refusal;
    for (const app::ExportKindInfo& info : app::kExportKinds)
      if (o.Export->Kinds.test(static_cast<std::size_t>(info.Kind)))
        if (const std::string refusal = app::KindRefusal(info.Kind, o.Settings.Panel()); !refusal.empty())
          return "--formats " + std::string(info.Option) + ": " + refusal + ", so there is nothing to write";
  }
  // Compares every pair once, in RequestedOutputs' order. If --heights and --map give the same
  // path, the message names --heights first.
  for (std::size_t i = 0; i < outputs.size(); ++i)
    for (std::size_t k = i + 1; k < outputs.size(); ++k)
      if (app::SamePath(outputs[i].second, outputs[k].second))
        return outputs[i].first + " and " + outputs[k].first + " name the same file " + outputs[k].second;

  // The files outside the export, and its folder: none may lie in another's
  // file, or be the folder.
  std::vector<std::pair<std::string, std::string>> own;
  // The export's own files are kept out of own. The inside checks below then compare only the
  // other outputs with each other and with the export folder.
  for (const auto& output : outputs)
    if (output.first != "--export") own.push_back(output);
  const std::string exportFolder = o.Export ? o.Export->Folder : std::string();
  for (const auto& [option, path] : own) {
    if (!exportFolder.empty() && app::SamePath(path, exportFolder))
      return option + " names the folder --export writes into, " + exportFolder;
    // This is the case where the export folder would lie inside a file that another option writes.
    if (!exportFolder.empty() && app::LiesInside(exportFolder, path))
      return "--export " + exportFolder + " lies inside " + option + "'s file " + path;
    for (const auto& [other, otherPath] : own)
      if (app::LiesInside(path, otherPath)) return option + " " + path + " lies inside " + other + "'s file " + otherPath;
  }

  // Then what the file system says, each file in turn.
  if (!exportFolder.empty())
    if (const std::string refusal = checks.FolderRefusal(exportFolder); !refusal.empty())
      return "--export " + app::ShownPath(exportFolder) + ": " + refusal;
  // The file system is asked only after every check on the command line itself has passed. checks
  // keeps what it finds, which is why ParseGenOptions stores it in the options.
  for (const auto& [option, path] : outputs)
    if (const std::string refusal = checks.FileRefusal(path, exportFolder); !refusal.empty())
      return option + " " + app::ShownPath(path) + ": " + refusal;
  // An empty string means nothing stands in the way of the outputs.
  return {};
}

// Says what is wrong with the command line; returns its exit code.
int Refuse(const std::string& problem) {
  // Every refusal message starts with the program's name.
  std::fprintf(stderr, "orvanta-gen: %s\n", problem.c_str());
  return kBadCommandLine;
}

}  // namespace

// Lists the outputs as heights, texture, map and save-settings, then each export path.
// OutputProblem reports the first fault it finds in this order.
std::vector<std::pair<std::string, std::string>> RequestedOutputs(const GenOptions& o) {
  std::vector<std::pair<std::string, std::string>> outputs;
  if (o.HeightsFile) outputs.emplace_back("--heights", *o.HeightsFile);
  if (o.TextureFile) outputs.emplace_back("--texture", *o.TextureFile);
  if (o.MapFile) outputs.emplace_back("--map", *o.MapFile);
  if (o.SaveSettingsFile) outputs.emplace_back("--save-settings", *o.SaveSettingsFile);
  // An export with an empty folder adds no paths; OutputProblem refuses that case on its own.
  if (o.Export && !o.Export->Folder.empty())
    for (const std::string& path : app::ExportPaths(*o.Export)) outputs.emplace_back("--export", path);
  return outputs;
}

std::optional<int> ParseGenOptions(int argc, char** argv, GenOptions& o) {
  CLI::App cli{"Builds a landscape without the window, from the parameter panel's control positions, and writes "
               "its heights, its textures, its map picture, an export or a summary.",
               "orvanta-gen"};
  // Switches are listed without the stored-value markers that the default formatter adds.
  cli.formatter(std::make_shared<GenHelpFormatter>());
  // An option given twice takes its last value.
  cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // The control options land here and replace the settings file's entries
  // once everything is parsed, so that their order does not matter.
  app::PanelSettings switches;
  // One text slot per row of kPanelControls, so a slot's index is also its control's row.
  std::vector<std::string> texts(std::size(app::kPanelControls));
  for (std::size_t row = 0; row < texts.size(); ++row) {
    const app::PanelControl& control = app::kPanelControls[row];
    // Only controls with a Number or a Flag get an option; the rest have no command-line form.
    if (control.Number || control.Flag) AddControlOption(cli, control, switches, texts[row]);
  }

  const std::string outputs = "Inputs and outputs";
  // Returns a setter that writes the path into the given optional only when the option appears, so
  // an option that is not given stays nullopt. The referenced optional must outlive parse;
  // settingsFile and the members of o both do.
  const auto into = [](std::optional<std::string>& file) {
    return [&file](const std::string& path) { file = path; };
  };
  std::optional<std::string> settingsFile;
  cli.add_option_function<std::string>("--settings", into(settingsFile),
                 "start from the control positions of a settings file (saved by the window or --save-settings, or "
                 "an export's landscape.json); options given for single controls replace its entries")
      ->type_name("FILE.json")
      ->group(outputs);
  cli.add_option_function<std::string>("--save-settings", into(o.SaveSettingsFile),
                 "write the control positions to a settings file; alone, without building a landscape")
      ->type_name("FILE.json")
      ->group(outputs);
  cli.add_option("--images", o.ImagesFolder,
                 std::string("folder of the seven texture images (default: the working folder, then ") +
                     app::kInstalledTextureFolder + " beside the program)")
      ->type_name("DIR")
      ->group(outputs);
  cli.add_option_function<std::string>(
         "--heights", into(o.HeightsFile),
         "raw little-endian float32, (MapSize+1)^2 values: for y, for x, HeightMap[x][y]")
      ->type_name("FILE")
      ->group(outputs);
  cli.add_option_function<std::string>("--texture", into(o.TextureFile),
                                       "every tile texture after the edge pass, one RGB PNG")
      ->type_name("FILE.png")
      ->group(outputs);
  CLI::Option* mapOption =
      cli.add_option_function<std::string>(
             "--map", into(o.MapFile),
             "the map picture: the landscape seen from above, as the view's map shows it, one RGB PNG")
          ->type_name("FILE.png")
          ->group(outputs);
  std::string mapSide;
  CLI::Option* mapSideOption =
      cli.add_option("--map-size", mapSide, "the map picture's side in pixels")
          ->type_name("N:" + std::to_string(app::kMinMapPictureSide) + ".." + std::to_string(app::kMaxMapPictureSide))
          ->default_str(std::to_string(app::kDefaultMapPictureSide))
          ->needs(mapOption)
          ->group(outputs);
  cli.add_flag("--summary", o.Summary,
               "one JSON object on stdout: map_size, min_height, max_height, tile_size, step seconds")
      ->group(outputs);

  const std::string exporting = "Export";
  app::ExportRequest request;
  CLI::Option* exportOption =
      cli.add_option("--export", request.Folder,
                     "write the landscape's files into DIR (made when missing), with landscape.json saying what made "
                     "them")
          ->type_name("DIR")
          ->group(exporting);
  // kindNames follows the order of kExportKinds. A name's position in it is the bit that is set
  // later in request.Kinds.
  std::vector<std::string> kindNames;
  for (const app::ExportKindInfo& info : app::kExportKinds) kindNames.emplace_back(info.Option);
  std::vector<std::string> formats;
  CLI::Option* formatsOption =
      cli.add_option("--formats", formats,
                     "the kinds of file to export, comma-separated (default: every kind that applies to the "
                     "settings)")
          ->type_name("LIST")
          ->delimiter(',')
          ->check(CLI::IsMember(kindNames))
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
          ->needs(exportOption)
          ->group(exporting);
  cli.add_option("--prefix", request.Prefix, "a prefix for the exported files' names: P gives P-heights.png, ...")
      ->type_name("P")
      ->needs(exportOption)
      ->group(exporting);
  std::string meshTriangles;
  CLI::Option* meshTrianglesOption = cli.add_option("--mesh-triangles", meshTriangles,
                 "simplify the exported meshes to at most N triangles, their border kept (default 0: full "
                 "resolution)")
      ->type_name("N")
      ->needs(exportOption)
      ->group(exporting);

  // CLI11 reports --help as CallForHelp, answered with the help on stdout and exit code 0. Any
  // other parse error exits with kBadCommandLine.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "orvanta-gen: %s (see --help)\n", e.what());
    return kBadCommandLine;
  }

  // Every value is read before the settings file, the cheap refusals first.
  std::vector<std::pair<const app::PanelControl*, int>> positions;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    const app::PanelControl& control = app::kPanelControls[row];
    if (!(control.Number || control.Flag)) continue;
    const std::string option = "--" + std::string(control.Key);
    // A control not named on the command line keeps the file's entry, or the default when there is
    // no file.
    if (cli.get_option(option)->count() == 0) continue;
    if (control.Flag) {
      // A flag needs no reading: its position comes from the member that add_flag wrote into
      // switches.
      positions.emplace_back(&control, app::SettingPosition(switches, control));
      continue;
    }
    const app::ControlReading reading = app::ReadText(control, texts[row]);
    if (!reading.Accepted()) return Refuse(option + " " + reading.Refusal);
    positions.emplace_back(&control, reading.Position);
  }
  if (mapSideOption->count() > 0) {
    const app::NumberReading side =
        app::ReadWholeNumberInRange(mapSide, app::kMinMapPictureSide, app::kMaxMapPictureSide);
    if (!side.Accepted()) return Refuse("--map-size " + side.Refusal);
    o.MapSide = static_cast<int>(side.Value);
  }
  if (meshTrianglesOption->count() > 0) {
    // A negative or non-numeric budget is refused; 0 keeps the full mesh.
    const std::optional<long long> budget = app::ParseWholeNumber(meshTriangles);
    if (!budget || *budget < 0)
      return Refuse("--mesh-triangles must be a whole number of triangles, 0 for the full mesh, not " +
                    app::QuotedText(meshTriangles));
    request.MeshTriangles = static_cast<std::size_t>(*budget);
  }
  // An empty --settings value is refused before any attempt to open a file.
  if (settingsFile && settingsFile->empty()) return Refuse("--settings needs a file name");

  if (settingsFile) {
    try {
      // A failure to read the file throws SettingsError and stops the run. Warnings are printed
      // and the run goes on.
      app::SettingsRead read = app::ReadSettingsFile(*settingsFile);
      for (const std::string& warning : read.Warnings) std::fprintf(stderr, "orvanta-gen: %s\n", warning.c_str());
      o.Settings = std::move(read.Settings);
    } catch (const app::SettingsError& e) {
      std::fprintf(stderr, "orvanta-gen: %s\n", e.what());
      return kBadCommandLine;
    }
  }
  // Laying the positions over the loaded settings lets the command line win whether it stood
  // before or after --settings.
  for (const auto& [control, position] : positions) o.Settings.SetPosition(*control, position);
  if (exportOption->count() > 0) {
    if (formatsOption->count() == 0) {
      // Without --formats, the kinds are those that apply to the final settings, so they follow
      // the control options as well as the file.
      request.Kinds = app::ApplyingKinds(o.Settings.Panel());
    } else {
      for (const std::string& name : formats)
        request.Kinds.set(static_cast<std::size_t>(std::find(kindNames.begin(), kindNames.end(), name) -
                                                   kindNames.begin()));
    }
    o.Export = std::move(request);
  }
  // --mesh-triangles needs --export, so parsing has already ensured that o.Export was set just
  // above.
  if (meshTrianglesOption->count() > 0) {
    if (!o.Export->Kinds.test(static_cast<std::size_t>(app::ExportKind::Gltf)) &&
        !o.Export->Kinds.test(static_cast<std::size_t>(app::ExportKind::Obj)))
      return Refuse("--mesh-triangles changes nothing without a mesh in --formats (gltf or obj)");
    const int depth = o.Settings.Panel().Depth;
    // A budget above the full mesh's triangle count at the current depth is refused, since it
    // could not simplify anything.
    if (const std::size_t full = app::FullMeshTriangles(depth); o.Export->MeshTriangles > full)
      return Refuse("--mesh-triangles is " + app::ShortenedText(meshTriangles) + ", more than the " +
                    std::to_string(full) + " triangles of the full mesh at depth " + std::to_string(depth));
  }
  const app::PanelSettings panel = o.Settings.Panel();
  // The texture images are checked only when a landscape will be built and its scheme reads them.
  // An empty folder means searching, so the refusal then names no --images path.
  if (o.WantsLandscape() && app::ReadsTextureImages(panel, app::ImageLoading::WhenTheSchemeReadsThem))
    if (const std::string refusal = app::MissingImagesRefusal(o.ImagesFolder); !refusal.empty())
      return Refuse(o.ImagesFolder.empty() ? refusal : "--images " + app::ShownPath(o.ImagesFolder) + ": " + refusal);
  // The checks are made and kept in o before OutputProblem runs, so whatever they hold stays alive
  // until the run ends.
  o.CheckedOutputs = std::make_shared<app::OutputChecks>();
  if (const std::string problem = OutputProblem(o, *o.CheckedOutputs); !problem.empty()) return Refuse(problem);
  // nullopt tells the caller to go on and run.
  return std::nullopt;
}

}  // namespace tools
