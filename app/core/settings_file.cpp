#include "app/core/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include "app/core/texture_file_names.h"
#include "export/atomic_file.h"
#include "landscape/input_file.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// Far more than any settings file or landscape.json needs; a larger file is
// something else and is not read into memory.
constexpr std::uint64_t kLargestSettingsFile = 1 << 20;
// How much of a refused value a message quotes.
constexpr std::size_t kQuotedValueLength = 40;

std::size_t RowOf(const PanelControl& control) {
  const std::less<const PanelControl*> before;
  if (before(&control, std::begin(kPanelControls)) || !before(&control, std::end(kPanelControls)))
    throw std::logic_error("not a row of the control table");
  return static_cast<std::size_t>(&control - std::begin(kPanelControls));
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

// The value as the file has it, shortened for a message.
std::string Shown(const Json& value) {
  std::string text = value.dump();
  if (text.size() > kQuotedValueLength) text = text.substr(0, kQuotedValueLength) + "…";
  return text;
}

std::string RangeText(const PanelControl& control) {
  return std::to_string(control.Lowest()) + ".." + std::to_string(control.Highest());
}

std::string ItemKeysText() {
  std::string text;
  for (std::string_view item : kLandCoverQualityNames) text += (text.empty() ? "" : ", ") + Quoted(ItemKey(item));
  return text;
}

// The position an entry's value gives its control; throws SettingsError when
// the value has the wrong type or lies outside the control's range.
int PositionFrom(const Json& value, const PanelControl& control, const std::string& fileName) {
  const std::string entry = fileName + ": " + Quoted(control.Key);
  switch (control.Kind) {
    case ControlKind::CheckBox:
      if (!value.is_boolean()) throw SettingsError(entry + " must be true or false, not " + Shown(value));
      return value.get<bool>() ? 1 : 0;
    case ControlKind::RadioGroup:
      if (value.is_string()) {
        const std::string& key = value.get_ref<const std::string&>();
        for (std::size_t i = 0; i < kLandCoverQualityNames.size(); ++i)
          if (key == ItemKey(kLandCoverQualityNames[i])) return static_cast<int>(i);
      }
      throw SettingsError(entry + " must be one of " + ItemKeysText() + ", not " + Shown(value));
    case ControlKind::SpinBox:
    case ControlKind::TrackBar:
      break;
  }
  if (!value.is_number_integer())
    throw SettingsError(entry + " must be a whole number in " + RangeText(control) + ", not " + Shown(value));
  // A number beyond 64 bits is a float to the parser and refused above; an
  // unsigned one beyond the signed range is out of every control's range.
  const bool tooLarge = value.is_number_unsigned() &&
                        value.get<std::uint64_t>() > static_cast<std::uint64_t>(control.Highest());
  const long long number = tooLarge ? 0 : value.get<long long>();
  if (tooLarge || number < control.Lowest() || number > control.Highest())
    throw SettingsError(entry + " is " + Shown(value) + ", outside its range " + RangeText(control));
  return static_cast<int>(number);
}

// The "format" and "version" entries; returns whether the file is an export's
// landscape.json.
bool CheckFormat(const Json& file, const std::string& fileName) {
  const std::string expected = Quoted(kSettingsFormat) + " or " + Quoted(kLandscapeFileFormat);
  const auto format = file.find("format");
  if (format == file.end())
    throw SettingsError(fileName + ": not a settings file: its \"format\" entry is missing (expected " + expected +
                        ")");
  if (!format->is_string() || (*format != kSettingsFormat && *format != kLandscapeFileFormat))
    throw SettingsError(fileName + ": not a settings file: its \"format\" is " + Shown(*format) + " (expected " +
                        expected + ")");
  const auto version = file.find("version");
  if (version == file.end())
    throw SettingsError(fileName + ": its \"version\" entry is missing (expected " +
                        std::to_string(kSettingsVersion) + ")");
  if (!version->is_number_integer() || *version != kSettingsVersion)
    throw SettingsError(fileName + ": \"version\" is " + Shown(*version) + "; this Orvanta reads version " +
                        std::to_string(kSettingsVersion));
  return *format == kLandscapeFileFormat;
}

bool IsControlKey(std::string_view key) {
  for (const PanelControl& control : kPanelControls)
    if (control.Key == key) return true;
  return false;
}

}  // namespace

KeptSettings::KeptSettings() : DefaultTexture(kDefaultTextureFile) {
  for (std::size_t i = 0; i < std::size(kPanelControls); ++i) positions_[i] = kPanelControls[i].Default;
}

KeptSettings::KeptSettings(const PanelSettings& panel, std::string defaultTexture) : KeptSettings() {
  for (const PanelControl& control : kPanelControls)
    if (control.Number || control.Flag) SetPosition(control, SettingPosition(panel, control));
  DefaultTexture = std::move(defaultTexture);
}

int KeptSettings::Position(const PanelControl& control) const { return positions_[RowOf(control)]; }

void KeptSettings::SetPosition(const PanelControl& control, int position) { positions_[RowOf(control)] = position; }

PanelSettings KeptSettings::Panel() const {
  PanelSettings panel;
  for (const PanelControl& control : kPanelControls)
    if (control.Number || control.Flag) SetSettingPosition(panel, control, Position(control));
  return panel;
}

Json SettingsJson(const KeptSettings& settings, std::string_view format) {
  Json file = Json::object();
  file["format"] = format;
  file["version"] = kSettingsVersion;
  for (const PanelControl& control : kPanelControls) {
    const std::string key(control.Key);
    const int position = settings.Position(control);
    switch (control.Kind) {
      case ControlKind::CheckBox:
        file[key] = position != 0;
        break;
      case ControlKind::RadioGroup:
        file[key] = ItemKey(kLandCoverQualityNames.at(static_cast<std::size_t>(position)));
        break;
      case ControlKind::SpinBox:
      case ControlKind::TrackBar:
        file[key] = position;
        break;
    }
  }
  file[std::string(kDefaultTextureKey)] = settings.DefaultTexture;
  return file;
}

SettingsRead ReadSettings(std::string_view text, const std::string& fileName) {
  Json file;
  try {
    file = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The library's text after its "[json.exception.parse_error.101] " tag.
    std::string reason = e.what();
    if (const std::size_t tag = reason.find("] "); tag != std::string::npos) reason.erase(0, tag + 2);
    throw SettingsError(fileName + ": not valid JSON: " + reason);
  }
  if (!file.is_object()) throw SettingsError(fileName + ": not a settings file: it holds no JSON object { … }");
  const bool landscapeFile = CheckFormat(file, fileName);

  SettingsRead read;
  for (const PanelControl& control : kPanelControls) {
    const auto entry = file.find(std::string(control.Key));
    if (entry != file.end()) read.Settings.SetPosition(control, PositionFrom(*entry, control, fileName));
  }
  if (const auto entry = file.find(std::string(kDefaultTextureKey)); entry != file.end()) {
    if (!entry->is_string() || entry->get_ref<const std::string&>().empty())
      throw SettingsError(fileName + ": " + Quoted(kDefaultTextureKey) + " must be a file name in quotes, not " +
                          Shown(*entry));
    read.Settings.DefaultTexture = entry->get<std::string>();
  }
  if (!landscapeFile) {
    for (const auto& [key, value] : file.items()) {
      if (key == "format" || key == "version" || key == kDefaultTextureKey || IsControlKey(key)) continue;
      read.Warnings.push_back(fileName + ": unknown entry " + Quoted(key) + " ignored");
    }
  }
  return read;
}

SettingsRead ReadSettingsFile(const std::string& path) {
  const landscape::InputFile input(path);
  if (input.Missing()) throw SettingsError("Cannot open settings file " + path + ": there is no such file");
  if (!input.Opened()) throw SettingsError("Cannot open settings file " + path + ": " + input.Problem());
  if (input.Size() > kLargestSettingsFile)
    throw SettingsError(path + ": not a settings file: it is larger than a megabyte");
  std::string text(static_cast<std::size_t>(input.Size()), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(input.Descriptor(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SettingsError("Cannot read settings file " + path + ": " + std::strerror(errno));
    if (n == 0) break;  // the file shrank meanwhile: read what there is
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return ReadSettings(text, path);
}

void WriteSettingsFile(const std::string& path, const KeptSettings& settings) {
  const std::string text = SettingsJson(settings).dump(2) + "\n";
  exporting::WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace app
