/*
 * Turns what Python gives as settings (a dict, a settings file path, keyword arguments) into
 * app::KeptSettings, and describes the panel controls back to Python. SettingsFrom reads the
 * source first and then applies the keywords, each entry going through SetEntry. SetEntry handles
 * the default texture and live by name and otherwise finds the control by key or keyword,
 * converting the value with PositionOf. KeywordsOf, ControlTable and ControlsHelp all walk
 * app::kPanelControls, so their order follows that table.
 */
#include "keyword_settings.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "app/core/control_values.h"

namespace py = pybind11;

namespace orvanta_python {
namespace {

// The control that name (a keyword or a settings file's key) names, or null.
const app::PanelControl* ControlNamed(std::string_view name) {
  // A control answers both to its key as a settings file writes it and to its keyword, so
  // "sea-level" and "sea_level" find the same control; the first match in table order wins.
  for (const app::PanelControl& control : app::kPanelControls)
    if (control.Key == name || KeywordOf(control.Key) == name) return &control;
  return nullptr;
}

bool NamesDefaultTexture(std::string_view name) {
  // The default texture is no panel control, so it is recognised here, in both spellings.
  return name == app::kDefaultTextureKey || name == KeywordOf(app::kDefaultTextureKey);
}

// The whole number value stands for (Python's int, and what stands for one
// such as numpy's integers; not bool or float), the nearest 64-bit one beyond
// them; none for anything else.
std::optional<long long> WholeNumberOf(const py::handle& value) {
  // bool is refused though Python makes it an int, so True never counts as 1; PyIndex_Check admits
  // anything with __index__, such as numpy integers.
  if (PyBool_Check(value.ptr()) || PyFloat_Check(value.ptr()) || !PyIndex_Check(value.ptr())) return std::nullopt;
  // PyNumber_Index returns a new reference, hence the steal; null means __index__ raised and the
  // exception is set.
  const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!number) throw py::error_already_set();
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  // -1 is also a valid result, so only PyErr_Occurred tells a failure.
  if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
  // Out-of-range values are pinned rather than wrapped: 2**70 becomes 9223372036854775807.
  if (overflow > 0) return std::numeric_limits<long long>::max();
  if (overflow < 0) return std::numeric_limits<long long>::min();
  return n;
}

// The control's position for value: a bool for a check box, a str naming a
// scheme for the radio group, an int otherwise. Raises TypeError for a value
// of another type and ValueError for one of the right type that the control
// refuses, the refusal in the words of control_values.h after name.
int PositionOf(const app::PanelControl& control, const std::string& name, const py::handle& value) {
  app::ControlReading reading;
  const bool number = control.Kind == app::ControlKind::SpinBox || control.Kind == app::ControlKind::TrackBar;
  // Taken for every kind; for a bool or a str it is empty.
  const std::optional<long long> whole = WholeNumberOf(value);
  // A check box takes only a bool: an int 1 falls through every branch and raises TypeError.
  if (control.Kind == app::ControlKind::CheckBox && PyBool_Check(value.ptr())) {
    reading = app::ReadSwitch(control, value.cast<bool>());
  } else if (control.Kind == app::ControlKind::RadioGroup && PyUnicode_Check(value.ptr())) {
    reading = app::ReadItemKey(control, value.cast<std::string>());
  } else if (number && whole) {
    // The value's str goes along with the pinned number.
    reading = app::ReadNumber(control, *whole, std::string(py::str(value)));
  } else {
    throw py::type_error(name + " " + app::WrongKindRefusal(control, std::string(py::repr(value))));
  }
  // The type was right but the control refused the value, so this is ValueError rather than
  // TypeError.
  if (!reading.Accepted()) throw py::value_error(name + " " + reading.Refusal);
  return reading.Position;
}

// Sets the entry name = value in settings; raises as SettingsFrom says.
void SetEntry(app::KeptSettings& settings, const std::string& name, const py::handle& value) {
  if (NamesDefaultTexture(name)) {
    // An empty file name is refused like a non-string.
    if (!PyUnicode_Check(value.ptr()) || value.cast<std::string>().empty())
      throw py::type_error(name + " must be a file name, not " + std::string(py::repr(value)));
    settings.DefaultTexture = value.cast<std::string>();
    return;
  }
  if (name == app::kLiveKey) {
    // Live must be a real bool; 1 is refused.
    if (!PyBool_Check(value.ptr()))
      throw py::type_error(name + " must be true or false, not " + std::string(py::repr(value)));
    settings.Live = value.cast<bool>();
    return;
  }
  const app::PanelControl* control = ControlNamed(name);
  // Worded like Python's own error for an unknown keyword argument.
  if (!control) throw py::type_error("build() got an unexpected keyword argument '" + name + "'");
  settings.SetPosition(*control, PositionOf(*control, name, value));
}

// The settings file at path, its warnings passed to Python's warnings.
app::KeptSettings SettingsOfFile(const std::string& path) {
  app::SettingsRead read;
  try {
    read = app::ReadSettingsFile(path);
  } catch (const app::SettingsError& e) {
    // The file's own message is kept; only the exception type changes.
    throw py::value_error(e.what());
  }
  for (const std::string& warning : read.Warnings)
    if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2) != 0) throw py::error_already_set();
  return std::move(read.Settings);
}

std::string PageOf(const app::PanelControl& control) {
  // The control's page enum is used as the index into the titles.
  return std::string(app::kPanelPageTitles[static_cast<std::size_t>(control.Page)]);
}

std::string ItemKeyAt(int index) {
  // at() checks the index against the quality names.
  return app::ItemKey(app::kLandCoverQualityNames.at(static_cast<std::size_t>(index)));
}

}  // namespace

std::string KeywordOf(std::string_view key) {
  std::string keyword(key);
  // Only '-' changes; a key without one is its own keyword.
  std::replace(keyword.begin(), keyword.end(), '-', '_');
  return keyword;
}

app::KeptSettings SettingsFrom(const py::handle& source, const py::dict& keywords) {
  app::KeptSettings settings;
  if (py::isinstance<py::dict>(source)) {
    for (const auto& [key, value] : source.cast<py::dict>()) {
      if (!PyUnicode_Check(key.ptr()))
        throw py::type_error("settings entries are named by strings, not " + std::string(py::repr(key)));
      const std::string name = key.cast<std::string>();
      if (name == "format" || name == "version") continue;
      SetEntry(settings, name, value);
    }
  } else if (PyUnicode_Check(source.ptr()) || py::hasattr(source, "__fspath__")) {
    settings = SettingsOfFile(py::module_::import("os").attr("fspath")(source).cast<std::string>());
  } else if (!source.is_none()) {
    throw py::type_error("settings must be a dict or the path of a settings file, not " +
                         std::string(py::repr(source)));
  }
  for (const auto& [key, value] : keywords) SetEntry(settings, key.cast<std::string>(), value);
  return settings;
}

py::dict KeywordsOf(const app::KeptSettings& settings) {
  py::dict keywords;
  // Going through SettingsJson gives the dict the same entries and order a settings file has.
  const nlohmann::ordered_json file = app::SettingsJson(settings);
  for (const auto& [key, value] : file.items()) {
    if (key == "format" || key == "version") continue;
    const py::str keyword(KeywordOf(key));
    if (value.is_boolean()) {
      keywords[keyword] = py::bool_(value.get<bool>());
    } else if (value.is_string()) {
      keywords[keyword] = py::str(value.get<std::string>());
    } else {
      // Anything neither bool nor string is read as an integer.
      keywords[keyword] = py::int_(value.get<long long>());
    }
  }
  return keywords;
}

py::list ControlTable() {
  py::list table;
  for (const app::PanelControl& control : app::kPanelControls) {
    py::dict row;
    row["key"] = KeywordOf(control.Key);
    row["page"] = PageOf(control);
    switch (control.Kind) {
      case app::ControlKind::CheckBox:
        // A check box's range is reported as False..True.
        row["minimum"] = false;
        row["maximum"] = true;
        row["default"] = control.Default != 0;
        break;
      case app::ControlKind::RadioGroup: {
        py::list choices;
        // Choices run from Minimum to Maximum inclusive as item keys; minimum and maximum are None
        // because positions are not exposed.
        for (int i = control.Minimum; i <= control.Maximum; ++i) choices.append(ItemKeyAt(i));
        row["minimum"] = py::none();
        row["maximum"] = py::none();
        row["default"] = ItemKeyAt(control.Default);
        row["choices"] = choices;
        break;
      }
      case app::ControlKind::SpinBox:
      case app::ControlKind::TrackBar:
        row["minimum"] = control.Lowest();
        row["maximum"] = control.Highest();
        row["default"] = control.Default;
        break;
    }
    row["help"] = std::string(control.Help);
    table.append(row);
  }
  return table;
}

std::string ControlsHelp() {
  std::string text;
  std::string page;
  for (const app::PanelControl& control : app::kPanelControls) {
    // A new heading starts whenever the page differs from the previous control's, so controls of
    // one page share a heading only when adjacent in the table.
    if (PageOf(control) != page) {
      page = PageOf(control);
      text += "\n" + page + ":\n";
    }
    std::string accepts;
    switch (control.Kind) {
      case app::ControlKind::CheckBox:
        accepts = std::string("True or False, default ") + (control.Default ? "True" : "False");
        break;
      case app::ControlKind::RadioGroup:
        accepts = "one of " + app::ItemKeysText() + ", default \"" + ItemKeyAt(control.Default) + "\"";
        break;
      case app::ControlKind::SpinBox:
      case app::ControlKind::TrackBar:
        // Controls accepting any integer show that instead of a range.
        accepts = (control.AcceptsAnyInteger() ? std::string("any 32-bit integer") : app::RangeText(control)) +
                  ", default " + std::to_string(control.Default);
        break;
    }
    text += "    " + KeywordOf(control.Key) + ": " + accepts + "\n";
    // Controls without help are the ones kept only for the window.
    const std::string help = control.Help.empty()
                                 ? "kept with the settings for the window; changes nothing in the landscape"
                                 : std::string(control.Help);
    text += "        " + help + "\n";
  }
  // The default texture and live are not in the control table, so they are appended after it; the
  // default file name comes from a fresh KeptSettings.
  text += "    " + KeywordOf(app::kDefaultTextureKey) + ": a file name, default \"" +
          app::KeptSettings().DefaultTexture + "\"\n        kept with the settings for the window; changes nothing in the landscape\n";
  text += "    " + std::string(app::kLiveKey) +
          ": True or False, default False\n        whether the window's \"Live\" is on, kept with the settings for the "
          "window; changes nothing in the landscape\n";
  return text;
}

}  // namespace orvanta_python
