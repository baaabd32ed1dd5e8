#include "tools/gen_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tools {
namespace {

struct IntOption {
  const char* name;
  long long min, max;
  int app::PanelSettings::*field;
};

struct FlagOption {
  const char* name;  // without the leading "--" and "no-"
  bool app::PanelSettings::*field;
};

const IntOption kIntOptions[] = {
    {"depth", 3, 25, &app::PanelSettings::Depth},
    {"roughness", 0, 10, &app::PanelSettings::Roughness},
    {"amplitude", 1, 200, &app::PanelSettings::Amplitude},
    {"sea-level", 0, 10, &app::PanelSettings::SeaLevel},
    {"transparency", 0, 10, &app::PanelSettings::Transparency},
    {"beach-height", 1, 10, &app::PanelSettings::BeachHeight},
    {"erosion-rate", 0, 10, &app::PanelSettings::ErosionRate},
    {"deposition-rate", 0, 10, &app::PanelSettings::DepositionRate},
    {"robustness", -2, 5, &app::PanelSettings::Robustness},
    {"step-count", 3, 100, &app::PanelSettings::StepCount},
    {"sun-height", 0, 10, &app::PanelSettings::SunHeight},
    {"ambient", 0, 10, &app::PanelSettings::Ambient},
    {"texture-scale", 0, 4, &app::PanelSettings::TextureScale},
    {"snow", 0, 10, &app::PanelSettings::Snow},
    {"steep", 0, 90, &app::PanelSettings::Steep},
};

const FlagOption kFlagOptions[] = {
    {"sea", &app::PanelSettings::Sea},
    {"cyclic", &app::PanelSettings::Cyclic},
    {"sea-erosion", &app::PanelSettings::SeaErosion},
    {"rain-erosion", &app::PanelSettings::RainErosion},
    {"life-erosion", &app::PanelSettings::LifeErosion},
    {"stepped", &app::PanelSettings::Stepped},
    {"lighting", &app::PanelSettings::Lighting},
    {"shadows", &app::PanelSettings::Shadows},
    {"land-cover", &app::PanelSettings::LandCover},
};

bool ParseInteger(const char* text, long long& value) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end && *end == '\0';
}

std::string Range(long long min, long long max) { return std::to_string(min) + ".." + std::to_string(max); }

}  // namespace

const char* GenUsage() {
  return "usage: orvanta-gen [options]\n"
         "  --depth N 3..25 (7)   --seed N any 32-bit integer (4)   --roughness N 0..10 (4)   --amplitude N 1..200 (60)\n"
         "  --sea|--no-sea (on)   --sea-level N 0..10 (3)   --transparency N 0..10 (5)   --cyclic|--no-cyclic (on)\n"
         "  --sea-erosion|--no-sea-erosion (on)   --beach-height N 1..10 (2)\n"
         "  --rain-erosion|--no-rain-erosion (on)   --erosion-rate N 0..10 (2)   --deposition-rate N 0..10 (2)\n"
         "  --life-erosion|--no-life-erosion (on)   --robustness N -2..5 (0)\n"
         "  --stepped|--no-stepped (off)   --step-count N 3..100 (10)\n"
         "  --lighting|--no-lighting (on)   --shadows|--no-shadows (on)   --sun-height N 0..10 (3)   --ambient N 0..10 (5)\n"
         "  --land-cover|--no-land-cover (on)   --texture-scale N 0..4 (2)   --snow N 0..10 (9)   --steep N 0..90 (55)\n"
         "  --quality basic|flashy|slopes|realistic (realistic)   --images DIR (folder of the seven texture images)\n"
         "  --heights FILE   raw little-endian float32, (MapSize+1)^2 values: for y, for x, HeightMap[x][y]\n"
         "  --texture FILE.png   every tile texture after the edge pass, one RGB PNG\n"
         "  --summary        one JSON object on stdout: map_size, min_height, max_height, tile_size, step seconds\n";
}

bool ParseGenOptions(int argc, char** argv, GenOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      o.Help = true;
      continue;
    }
    if (arg == "--summary") {
      o.Summary = true;
      continue;
    }
    if (arg == "--images" || arg == "--heights" || arg == "--texture") {
      const char* v = value("a path");
      if (!v) return false;
      (arg == "--images" ? o.ImagesFolder : arg == "--heights" ? o.HeightsFile : o.TextureFile) = v;
      continue;
    }
    if (arg == "--seed") {
      const char* v = value("a value (any 32-bit integer)");
      if (!v) return false;
      long long n = 0;
      if (!ParseInteger(v, n) || n < std::numeric_limits<std::int32_t>::min() ||
          n > std::numeric_limits<std::int32_t>::max()) {
        error = "option --seed takes any 32-bit integer, not '" + std::string(v) + "'";
        return false;
      }
      o.Panel.Seed = static_cast<std::int32_t>(n);
      continue;
    }
    if (arg == "--quality") {
      const char* v = value("basic, flashy, slopes or realistic");
      if (!v) return false;
      const std::string q = v;
      if (q == "basic") o.Panel.Quality = 0;
      else if (q == "flashy") o.Panel.Quality = 1;
      else if (q == "slopes") o.Panel.Quality = 2;
      else if (q == "realistic") o.Panel.Quality = 3;
      else {
        error = "option --quality takes basic, flashy, slopes or realistic, not '" + q + "'";
        return false;
      }
      continue;
    }
    bool matched = false;
    for (const IntOption& opt : kIntOptions) {
      if (arg != std::string("--") + opt.name) continue;
      matched = true;
      const std::string range = Range(opt.min, opt.max);
      const char* v = value(("a value in " + range).c_str());
      if (!v) return false;
      long long n = 0;
      if (!ParseInteger(v, n) || n < opt.min || n > opt.max) {
        error = "option " + arg + " takes a value in " + range + ", not '" + v + "'";
        return false;
      }
      o.Panel.*opt.field = static_cast<int>(n);
      break;
    }
    if (matched) continue;
    for (const FlagOption& opt : kFlagOptions) {
      if (arg == std::string("--") + opt.name) {
        o.Panel.*opt.field = true;
        matched = true;
      } else if (arg == std::string("--no-") + opt.name) {
        o.Panel.*opt.field = false;
        matched = true;
      }
      if (matched) break;
    }
    if (matched) continue;
    error = "unknown option " + arg + " (see --help)";
    return false;
  }
  return true;
}

}  // namespace tools
