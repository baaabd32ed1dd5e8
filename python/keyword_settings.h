#pragma once
// Settings as Python gives them: keyword arguments named after the controls'
// keys with "_" for "-" (sea_level=4, quality="realistic"), a dict of the same
// entries, or the path of a settings file; and back, as a dict of keywords.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "app/core/settings_file.h"

namespace orvanta_python {

// The keyword that names a control or the default texture: its key with "_"
// for "-" ("sea-level" gives "sea_level").
std::string KeywordOf(std::string_view key);

// The settings that source (None, a dict, or a str or os.PathLike naming a
// settings file) gives, each entry of keywords replacing the source's. A
// dict's entries are named as keywords or as a settings file names them; its
// "format" and "version" are ignored, so that a settings file's JSON reads as
// it is. Raises (throws pybind11 errors, before anything is built) TypeError
// for an unknown entry, a value of the wrong type or a source that is neither,
// ValueError for a value outside its control's range ("depth is 26, outside
// its range 3..25", the words orvanta-gen uses) or a settings file that cannot
// be read as one, with the file's own message. A settings file's warnings
// become Python warnings.
app::KeptSettings SettingsFrom(const pybind11::handle& source, const pybind11::dict& keywords);

// Every control's position as a keyword (a switch as bool, the scheme as
// its key, numbers as int) and default_texture, in the control table's order.
pybind11::dict KeywordsOf(const app::KeptSettings& settings);

// The controls for Python: one dict per control with key (the keyword),
// page, minimum, maximum, default, help, and choices for the scheme.
pybind11::list ControlTable();

// The controls as the lines of a docstring, page by page: keyword, what it
// accepts, its default and its help.
std::string ControlsHelp();

}  // namespace orvanta_python
