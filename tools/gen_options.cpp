#include "tools/gen_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/core/texture_image_search.h"

namespace tools {
namespace {

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// Lists a switch as "--sea,--no-sea": its help line says the default, so the
// value each form stores ("{false}") need not be shown.
class GenHelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    for (const std::string_view stored : {"{false}", "{true}"}) {
      std::size_t at = 0;
      while ((at = name.find(stored)) != std::string::npos) name.erase(at, stored.size());
    }
    return name;
  }
};

std::string RangeText(const app::PanelControl& control) {
  if (control.AcceptsAnyInteger()) return "any 32-bit integer";
  return std::to_string(control.Minimum) + ".." + std::to_string(control.Maximum);
}

// The option of one control, in the group of its page: a switch with its
// "--no-" form for a check box, a scheme name for the radio group, a number in
// the control's range otherwise.
void AddControlOption(CLI::App& cli, const app::PanelControl& control, app::PanelSettings& settings) {
  const std::string option(control.Option);
  const std::string help(control.Help);
  CLI::Option* added = nullptr;
  if (control.Flag) {
    added = cli.add_flag("--" + option + ",!--no-" + option, settings.*control.Flag,
                         help + (control.Default ? " (default: on)" : " (default: off)"));
  } else if (control.Kind == app::ControlKind::RadioGroup) {
    std::vector<std::string> names;
    for (std::string_view name : app::kLandCoverQualityNames) names.push_back(LowerCase(name));
    int& item = settings.*control.Number;
    added = cli.add_option_function<std::string>(
                   "--" + option,
                   [names, &item](const std::string& name) {
                     item = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
                   },
                   help)
                ->check(CLI::IsMember(names))
                ->default_str(names.at(static_cast<std::size_t>(control.Default)));
  } else {
    added = cli.add_option("--" + option, settings.*control.Number, help)
                ->check(CLI::Range(control.Lowest(), control.Highest()).description(RangeText(control)))
                ->capture_default_str();
  }
  const std::string_view page = app::kPanelPageTitles[static_cast<std::size_t>(control.Page)];
  added->group(std::string(page));
}

}  // namespace

std::optional<int> ParseGenOptions(int argc, char** argv, GenOptions& o) {
  CLI::App cli{"Builds a landscape without the window, from the parameter panel's control positions, and writes "
               "its heights, its textures or a summary.",
               "orvanta-gen"};
  cli.formatter(std::make_shared<GenHelpFormatter>());
  // An option given twice takes its last value.
  cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  for (const app::PanelControl& control : app::kPanelControls)
    if (!control.Option.empty()) AddControlOption(cli, control, o.Panel);

  const std::string outputs = "Inputs and outputs";
  cli.add_option("--images", o.ImagesFolder, std::string("folder of the seven texture images (default: the working folder, then ") +
                     app::kInstalledTextureFolder + " beside the program)")
      ->type_name("DIR")
      ->group(outputs);
  cli.add_option("--heights", o.HeightsFile,
                 "raw little-endian float32, (MapSize+1)^2 values: for y, for x, HeightMap[x][y]")
      ->type_name("FILE")
      ->group(outputs);
  cli.add_option("--texture", o.TextureFile, "every tile texture after the edge pass, one RGB PNG")
      ->type_name("FILE.png")
      ->group(outputs);
  cli.add_flag("--summary", o.Summary,
               "one JSON object on stdout: map_size, min_height, max_height, tile_size, step seconds")
      ->group(outputs);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "orvanta-gen: %s (see --help)\n", e.what());
    return kBadCommandLine;
  }
  return std::nullopt;
}

}  // namespace tools
