#pragma once
// Settings files: the panel's control positions kept in a JSON file, written
// by the window's "Save settings…" and orvanta-gen --save-settings, read by
// "Open settings…", `orvanta FILE.json` and orvanta-gen --settings.
//
// A settings file is one JSON object:
//   "format": "orvanta-settings", "version": 1, and one entry per kept control,
//   named by the control's key in the control table: a whole number for a
//   spin box or trackbar, true or false for a check box, the item's key
//   ("realistic") for the radio group; and "default-texture", the text of the
//   default texture's file-name box (a bare name is looked up in the working
//   folder, as the box's own text is); and, in a settings file only,
//   "live", whether the window's "Live" box beside "Apply" is on (true or false).
// Every control of the panel is kept, also those that feed no landscape (the
// tile scale, the "View" page, "Intensity", the "Credits" page), so that a file
// brings the whole panel back. "Live" is no control of the panel: it says how
// the window builds, not what, so undo does not step through it and an
// export's landscape.json, which tells what its landscape is, leaves it out.
//
// Reading accepts two formats: "orvanta-settings", and "orvanta-landscape", the
// landscape.json an export writes beside its files. Both carry "version" 1 and
// the same control entries at the top level; a landscape.json has further
// entries of its own (map size, heights, files), which are ignored without a
// word. In a settings file an unknown entry is ignored with a warning. A
// missing entry leaves its control at its default. A value of the wrong type
// or outside its control's range, a missing or unknown format or version, and
// text that is not JSON refuse the whole file: nothing of it is used.
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/panel_controls.h"

namespace app {

inline constexpr std::string_view kSettingsFormat = "orvanta-settings";
// The format of an export's landscape.json, which is also read as settings.
inline constexpr std::string_view kLandscapeFileFormat = "orvanta-landscape";
inline constexpr int kSettingsVersion = 1;
// The entry holding the default texture's file name.
inline constexpr std::string_view kDefaultTextureKey = "default-texture";
// The entry holding whether the window's "Live" is on (true or false).
inline constexpr std::string_view kLiveKey = "live";

// What a settings file holds: the position of every control and the
// default texture's file name (UTF-8). Starts at the controls' defaults.
class KeptSettings {
 public:
  KeptSettings();
  // The panel's landscape settings and default texture; the tile scale and
  // view controls at their defaults.
  KeptSettings(const PanelSettings& panel, std::string defaultTexture);

  // control is a row of kPanelControls; positions are not checked here.
  int Position(const PanelControl& control) const;
  void SetPosition(const PanelControl& control, int position);

  // The positions of the controls that feed a landscape.
  PanelSettings Panel() const;

  std::string DefaultTexture;
  // The window's "Live": its builds follow the controls. Off unless a file says so.
  bool Live = false;

  bool operator==(const KeptSettings&) const = default;

 private:
  std::array<int, std::size(kPanelControls)> positions_;
};

// The settings as a JSON object in the file's layout: "format" (format),
// "version", then every control in table order, then "default-texture", and,
// for the settings format, "live".
// An export's landscape.json starts from SettingsJson(settings,
// kLandscapeFileFormat) and appends its own entries after these.
nlohmann::ordered_json SettingsJson(const KeptSettings& settings, std::string_view format = kSettingsFormat);

// A file that cannot be read as settings; what() names the file, the entry and
// what it accepts, such as
//   my.json: "depth" is 26, outside its range 3..25
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SettingsRead {
  KeptSettings Settings;
  // One line per unknown entry that was ignored, naming the file and the entry.
  std::vector<std::string> Warnings;
};

// Reads settings from text, the whole content of the file named fileName
// (used only in messages). Throws SettingsError as described at the top.
SettingsRead ReadSettings(std::string_view text, const std::string& fileName);

// Reads the settings file at path: a regular file of at most a megabyte.
// Throws SettingsError when it cannot be opened or read, and as ReadSettings.
SettingsRead ReadSettingsFile(const std::string& path);

// Writes settings to path, whole or not at all (under a temporary name,
// renamed once complete). Throws exporting::WriteError naming the file and
// the reason.
void WriteSettingsFile(const std::string& path, const KeptSettings& settings);

}  // namespace app
