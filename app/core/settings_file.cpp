#include "app/core/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "app/core/control_values.h"
#include "app/core/quoted_text.h"
#include "app/core/texture_file_names.h"
#include "export/atomic_file.h"
#include "landscape/input_file.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// Far more than any settings file or landscape.json needs; a larger file is
// something else and is not read into memory.
constexpr std::uint64_t kLargestSettingsFile = 1 << 20;
// A settings file holds plain values, a landscape.json a few small objects and
// a list; anything nested deeper is not one of them, and refusing it keeps
// every later step (reading, messages) far from the stack's limits.
constexpr int kDeepestNesting = 64;
// Unknown entries listed one by one; the rest are counted in one line.
constexpr std::size_t kListedUnknownEntries = 10;

std::size_t RowOf(const PanelControl& control) {
  const std::less<const PanelControl*> before;
  if (before(&control, std::begin(kPanelControls)) || !before(&control, std::end(kPanelControls)))
    throw std::logic_error("not a row of the control table");
  return static_cast<std::size_t>(&control - std::begin(kPanelControls));
}

const PanelControl* KeptControlNamed(std::string_view key) {
  for (const PanelControl& control : kPanelControls)
    if (control.Key == key) return &control;
  return nullptr;
}

// The value as the file has it, for a message: a scalar as written (text
// quoted, escaped and shortened), a list or object only by its brackets.
std::string Shown(const Json& value) {
  if (value.is_string()) return QuotedText(value.get_ref<const std::string&>());
  if (value.is_array()) return "[…]";
  if (value.is_object()) return "{…}";
  return value.dump();
}

// One entry of the file's object: a scalar value, or an empty list or object
// standing for one of any content (a settings file has none; a
// landscape.json's own entries are skipped unread).
struct Entry {
  std::string Key;
  Json Value;
};

// Reads the entries of the file's one object as the parser meets them,
// without building anything nested: refuses a file that is not an object, an
// entry given twice, nesting deeper than kDeepestNesting, and a number beyond
// the range of a double, each naming the entry. Time and memory grow in step
// with the file's size.
class EntryReader {
 public:
  explicit EntryReader(const std::string& fileName) : fileName_(fileName) {}

  std::vector<Entry> Entries;
  std::unordered_map<std::string, std::size_t> Index;  // key -> position in Entries

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(Json::number_integer_t value) { return Value(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Value(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return Value(value); }
  bool string(std::string& value) { return Value(std::move(value)); }
  bool binary(Json::binary_t&) { return Value(nullptr); }  // not in JSON text
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }
  bool key(std::string& key) {
    if (depth_ != 1) return true;
    if (!Index.emplace(key, Entries.size()).second)
      throw SettingsError(fileName_ + ": " + QuotedText(key) + " is given twice; which one is meant?");
    Entries.push_back({std::move(key), Json()});
    return true;
  }
  bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& error) {
    if (error.id == kNumberOverflow && depth_ >= 1 && !Entries.empty()) throw NumberBeyondRange(lastToken);
    throw SettingsError(fileName_ + ": not valid JSON: " + ParserReason(error.what()));
  }

 private:
  // nlohmann's exception id for a number beyond the range of a double (1e400).
  static constexpr int kNumberOverflow = 406;

  bool Value(Json value) {
    if (depth_ == 0) NotAnObject();
    if (depth_ == 1) Entries.back().Value = std::move(value);
    return true;
  }
  bool Open(Json empty) {
    if (depth_ == 0 && !empty.is_object()) NotAnObject();
    if (depth_ == 1) Entries.back().Value = std::move(empty);
    if (++depth_ > kDeepestNesting)
      throw SettingsError(fileName_ + ": " + QuotedText(Entries.back().Key) + " holds values nested more than " +
                          std::to_string(kDeepestNesting) + " deep; a settings file holds plain values");
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }
  [[noreturn]] void NotAnObject() const {
    throw SettingsError(fileName_ + ": not a settings file: it holds no JSON object { … }");
  }
  SettingsError NumberBeyondRange(const std::string& number) const {
    const std::string& key = Entries.back().Key;
    const PanelControl* control = depth_ == 1 ? KeptControlNamed(key) : nullptr;
    const std::string written = ShortenedText(number);
    std::string refusal = "is " + written + ", beyond the range of any number";
    if (control) refusal = ReadNumber(*control, number.front() == '-' ? LLONG_MIN : LLONG_MAX, written).Refusal;
    return SettingsError(fileName_ + ": " + QuotedText(key) + " " + refusal);
  }
  // The library's text after its "[json.exception.parse_error.101] " tag,
  // the token it quotes at the end shortened.
  static std::string ParserReason(std::string reason) {
    if (const std::size_t tag = reason.find("] "); tag != std::string::npos) reason.erase(0, tag + 2);
    constexpr std::string_view kLastRead = "; last read: '";
    if (const std::size_t at = reason.find(kLastRead); at != std::string::npos) {
      const std::size_t token = at + kLastRead.size();
      if (reason.size() > token + kQuotedTextLength + 1) reason = reason.substr(0, token + kQuotedTextLength) + "…'";
    }
    return reason;
  }

  const std::string& fileName_;
  int depth_ = 0;
};

// The position an entry's value gives its control; throws SettingsError when
// the value has the wrong type or lies outside the control's range.
int PositionFrom(const Json& value, const PanelControl& control, const std::string& fileName) {
  ControlReading reading;
  if (value.is_boolean()) {
    reading = ReadSwitch(control, value.get<bool>());
  } else if (value.is_string()) {
    reading = ReadItemKey(control, value.get_ref<const std::string&>());
  } else if (value.is_number_integer()) {
    // An unsigned number beyond the signed range is beyond every control's.
    const long long number = value.is_number_unsigned() && value.get<std::uint64_t>() > LLONG_MAX
                                 ? LLONG_MAX
                                 : value.get<long long>();
    reading = ReadNumber(control, number, value.dump());
  } else {
    reading.Refusal = WrongKindRefusal(control, Shown(value));
  }
  if (!reading.Accepted()) throw SettingsError(fileName + ": " + QuotedText(control.Key) + " " + reading.Refusal);
  return reading.Position;
}

// The "format" and "version" entries; returns whether the file is an export's
// landscape.json.
bool CheckFormat(const EntryReader& file, const std::string& fileName) {
  const auto find = [&](const std::string& key) -> const Json* {
    const auto at = file.Index.find(key);
    return at == file.Index.end() ? nullptr : &file.Entries[at->second].Value;
  };
  const std::string expected = QuotedText(kSettingsFormat) + " or " + QuotedText(kLandscapeFileFormat);
  const Json* format = find("format");
  if (!format)
    throw SettingsError(fileName + ": not a settings file: its \"format\" entry is missing (expected " + expected +
                        ")");
  if (!format->is_string() || (*format != kSettingsFormat && *format != kLandscapeFileFormat))
    throw SettingsError(fileName + ": not a settings file: its \"format\" is " + Shown(*format) + " (expected " +
                        expected + ")");
  const Json* version = find("version");
  if (!version)
    throw SettingsError(fileName + ": its \"version\" entry is missing (expected " +
                        std::to_string(kSettingsVersion) + ")");
  if (!version->is_number_integer() || *version != kSettingsVersion)
    throw SettingsError(fileName + ": \"version\" is " + Shown(*version) + "; this Orvanta reads version " +
                        std::to_string(kSettingsVersion));
  return *format == kLandscapeFileFormat;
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
  // How the window builds is no part of what an export's landscape is.
  if (format == kSettingsFormat) file[std::string(kLiveKey)] = settings.Live;
  return file;
}

SettingsRead ReadSettings(std::string_view text, const std::string& fileName) {
  // The parser takes a null byte for the end of the text, and would read the
  // object before one as the whole file.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw SettingsError(fileName + ": not valid JSON: a null byte at byte " + std::to_string(nul + 1) +
                        "; a settings file is text");
  EntryReader file(fileName);
  Json::sax_parse(text.begin(), text.end(), &file, nlohmann::detail::input_format_t::json, /*strict=*/true);
  const bool landscapeFile = CheckFormat(file, fileName);

  SettingsRead read;
  for (const PanelControl& control : kPanelControls) {
    const auto entry = file.Index.find(std::string(control.Key));
    if (entry != file.Index.end())
      read.Settings.SetPosition(control, PositionFrom(file.Entries[entry->second].Value, control, fileName));
  }
  if (const auto entry = file.Index.find(std::string(kDefaultTextureKey)); entry != file.Index.end()) {
    const Json& value = file.Entries[entry->second].Value;
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
      throw SettingsError(fileName + ": " + QuotedText(kDefaultTextureKey) + " must be a file name in quotes, not " +
                          Shown(value));
    read.Settings.DefaultTexture = value.get<std::string>();
  }
  if (const auto entry = file.Index.find(std::string(kLiveKey)); entry != file.Index.end()) {
    const Json& value = file.Entries[entry->second].Value;
    if (!value.is_boolean())
      throw SettingsError(fileName + ": " + QuotedText(kLiveKey) + " must be true or false, not " + Shown(value));
    read.Settings.Live = value.get<bool>();
  }
  if (!landscapeFile) {
    std::size_t unknown = 0;
    for (const Entry& entry : file.Entries) {
      const std::string& key = entry.Key;
      if (key == "format" || key == "version" || key == kDefaultTextureKey || key == kLiveKey ||
          KeptControlNamed(key))
        continue;
      if (++unknown <= kListedUnknownEntries)
        read.Warnings.push_back(fileName + ": unknown entry " + QuotedText(key) + " ignored");
    }
    if (unknown > kListedUnknownEntries)
      read.Warnings.push_back(fileName + ": " + std::to_string(unknown - kListedUnknownEntries) +
                              " more unknown entries ignored");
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
