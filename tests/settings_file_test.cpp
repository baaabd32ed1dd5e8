// Settings files: what is written reads back the same; what is refused is
// refused whole with a message naming the file, the entry and what it accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/core/settings_file.h"

namespace fs = std::filesystem;
using app::KeptSettings;
using app::PanelControlNamed;

namespace {

// Every control away from its default: its highest position, or its lowest
// where the default is the highest.
KeptSettings AwayFromDefaults() {
  // A default-constructed KeptSettings starts from each control's default, so only the loop below
  // and the texture name move it away.
  KeptSettings s;
  for (const app::PanelControl& c : app::kPanelControls) {
    // The highest position is taken unless it is the default, and then the lowest. Depth, for
    // example, goes to the top of its 3..25 range, which is why the file later holds 25; focal
    // length likewise goes to 100.
    const long long away = c.Default == c.Highest() ? c.Lowest() : c.Highest();
    // Positions are stored as int. The narrowing is expected to hold because even the seed's range
    // fits in 32 bits.
    s.SetPosition(c, static_cast<int>(away));
  }
  // A non-ASCII name with an apostrophe checks that text needing UTF-8 and quoting survives the
  // round trip unchanged.
  s.DefaultTexture = "/home/ana/textures/prés d'été.png";
  return s;
}

// A settings file's text with entries after its format and version.
std::string SettingsText(const std::string& entries) {
  // Empty entries add no comma. SettingsText("") is the 44-byte text {"format":
  // "orvanta-settings", "version": 1}, which the refusal table counts bytes and columns from.
  return R"({"format": "orvanta-settings", "version": 1)" + (entries.empty() ? "" : ", " + entries) + "}";
}

// A value nested depth lists deep: [[[ … ]]].
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

// The settings are written with WriteSettingsFile, read back with ReadSettingsFile, and the same
// file is parsed as raw JSON to check the key names and the value forms on disk.
TEST(SettingsFile, WhatIsSavedOpensEqual) {
  // The process id in the name keeps test processes that run at the same time from sharing one
  // file.
  const fs::path path = fs::temp_directory_path() / ("orvanta-settings-" + std::to_string(::getpid()) + ".json");
  KeptSettings saved = AwayFromDefaults();
  // A negative seed checks that signed values survive. Texture quality 1 is written by name,
  // "flashy", the second of basic, flashy, slopes, realistic.
  saved.SetPosition(PanelControlNamed("seSeed"), -123);
  saved.SetPosition(PanelControlNamed("rgTextureQuality"), 1);
  saved.Live = true;
  app::WriteSettingsFile(path.string(), saved);
  const app::SettingsRead read = app::ReadSettingsFile(path.string());
  // Entries named by the controls' keys, values as a reader expects them.
  const nlohmann::json file = nlohmann::json::parse(std::ifstream(path));
  // The file is removed before the checks, since everything needed from it has already been read.
  fs::remove(path);
  EXPECT_EQ(read.Settings, saved);
  EXPECT_TRUE(read.Warnings.empty());
  EXPECT_EQ(file["format"], "orvanta-settings");
  EXPECT_EQ(file["version"], 1);
  EXPECT_EQ(file["seed"], -123);
  EXPECT_EQ(file["depth"], 25);
  EXPECT_EQ(file["cyclic"], false);
  EXPECT_EQ(file["quality"], "flashy");
  EXPECT_EQ(file["focal-length"], 100);
  EXPECT_EQ(file["default-texture"], saved.DefaultTexture);
  EXPECT_EQ(file["live"], true);
  // The intensity control sits at its lowest position, 0, which shows it is written even though no
  // landscape uses it.
  EXPECT_EQ(file["intensity"], 0) << "a control that feeds no landscape is kept too";
  // The landscape export format leaves "live" out, while the settings format above writes it.
  EXPECT_FALSE(app::SettingsJson(saved, app::kLandscapeFileFormat).contains("live"))
      << "how the window builds is no part of an exported landscape";
}

// Every control of the panel, whatever it feeds, comes back from a file at the
// position it was saved in.
TEST(SettingsFile, EveryControlComesBackFromAFileAwayFromItsDefault) {
  // The name differs from the first test's, so the two files never collide within one process.
  const fs::path path = fs::temp_directory_path() / ("orvanta-every-" + std::to_string(::getpid()) + ".json");
  const KeptSettings saved = AwayFromDefaults();
  app::WriteSettingsFile(path.string(), saved);
  const app::SettingsRead read = app::ReadSettingsFile(path.string());
  fs::remove(path);
  for (const app::PanelControl& c : app::kPanelControls) {
    // This guards the test itself: if any control could not be moved off its default, the check
    // below would prove nothing, so the loop stops here.
    ASSERT_NE(saved.Position(c), c.Default) << c.Name;
    EXPECT_EQ(read.Settings.Position(c), saved.Position(c)) << c.Name << " is not kept";
  }
}

// Each row of the refusal table holds three things. The label becomes the test's name, the text is
// the whole input, and the message is the exact expected what().
struct Refusal {
  const char* label;
  std::string text;
  const char* message;  // the whole message
};

// When a case fails, googletest shows the input text rather than a byte dump of the struct.
void PrintTo(const Refusal& refusal, std::ostream* os) { *os << refusal.text; }

class RefusedFile : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedFile, NamesTheFileTheEntryAndWhatItAccepts) {
  try {
    // "my.json" is only the name used in messages; the text is passed directly and no file is
    // opened.
    app::ReadSettings(GetParam().text, "my.json");
    // This line is reached only if nothing was thrown. An exception of any other type escapes the
    // catch and is reported as a test error.
    FAIL() << "accepted";
  } catch (const app::SettingsError& e) {
    // The whole message is compared, so any change of wording, quoting or truncation fails the
    // case.
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// Byte and column numbers come from SettingsText(""), which is 44 bytes long. The cut-off object
// ends at column 45, a null byte appended after it is the 45th byte, and the '{' after a space is
// column 46. Values too long to show, or beyond a double, are echoed as written, cut short with an
// ellipsis. Labels must be unique identifiers, since they name the tests.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFile,
    ::testing::Values(
        Refusal{"above_range", SettingsText(R"("depth": 26)"), R"(my.json: "depth" is 26, outside its range 3..25)"},
        Refusal{"below_range", SettingsText(R"("robustness": -3)"),
                R"(my.json: "robustness" is -3, outside its range -2..5)"},
        Refusal{"view_control_out_of_range", SettingsText(R"("focal-length": 10)"),
                R"(my.json: "focal-length" is 10, outside its range 20..100)"},
        Refusal{"seed_beyond_32_bits", SettingsText(R"("seed": 2147483648)"),
                R"(my.json: "seed" is 2147483648, outside its range -2147483648..2147483647)"},
        Refusal{"seed_beyond_64_bits", SettingsText(R"("seed": 18446744073709551615)"),
                R"(my.json: "seed" is 18446744073709551615, outside its range -2147483648..2147483647)"},
        Refusal{"number_as_text", SettingsText(R"("depth": "7")"),
                R"(my.json: "depth" must be a whole number in 3..25, not "7")"},
        Refusal{"fraction", SettingsText(R"("roughness": 4.5)"),
                R"(my.json: "roughness" must be a whole number in 0..10, not 4.5)"},
        Refusal{"number_for_switch", SettingsText(R"("sea": 1)"), R"(my.json: "sea" must be true or false, not 1)"},
        Refusal{"index_for_scheme", SettingsText(R"("quality": 3)"),
                R"(my.json: "quality" must be one of "basic", "flashy", "slopes", "realistic", not 3)"},
        Refusal{"unknown_scheme", SettingsText(R"("quality": "Realistic")"),
                R"(my.json: "quality" must be one of "basic", "flashy", "slopes", "realistic", not "Realistic")"},
        Refusal{"texture_not_a_name", SettingsText(R"("default-texture": null)"),
                R"(my.json: "default-texture" must be a file name in quotes, not null)"},
        Refusal{"live_not_a_switch", SettingsText(R"("live": "yes")"),
                R"(my.json: "live" must be true or false, not "yes")"},
        Refusal{"malformed", R"({"format": "orvanta-settings", "version": 1,)",
                "my.json: not valid JSON: parse error at line 1, column 45: syntax error while parsing object key - "
                "unexpected end of input; expected string literal"},
        Refusal{"not_an_object", "[1, 2]", "my.json: not a settings file: it holds no JSON object { … }"},
        Refusal{"no_format", R"({"version": 1, "depth": 5})",
                R"(my.json: not a settings file: its "format" entry is missing (expected "orvanta-settings" or )"
                R"("orvanta-landscape"))"},
        Refusal{"other_format", R"({"format": "gltf", "version": 1})",
                R"(my.json: not a settings file: its "format" is "gltf" (expected "orvanta-settings" or )"
                R"("orvanta-landscape"))"},
        Refusal{"no_version", R"({"format": "orvanta-settings"})",
                R"(my.json: its "version" entry is missing (expected 1))"},
        Refusal{"newer_version", R"({"format": "orvanta-settings", "version": 2})",
                R"(my.json: "version" is 2; this Orvanta reads version 1)"},
        Refusal{"nested_100000_deep", SettingsText(R"("depth": )" + Nested(100000) + R"(, "seed": 1)"),
                R"(my.json: "depth" holds values nested more than 64 deep; a settings file holds plain values)"},
        Refusal{"nested_under_an_unknown_key", SettingsText(R"("x": )" + Nested(100000) + R"(, "y": 1, "z": 2)"),
                R"(my.json: "x" holds values nested more than 64 deep; a settings file holds plain values)"},
        Refusal{"number_beyond_a_double", SettingsText(R"("depth": 1e400)"),
                R"(my.json: "depth" is 1e400, outside its range 3..25)"},
        Refusal{"negative_number_beyond_a_double", SettingsText(R"("colour": -1e400)"),
                R"(my.json: "colour" is -1e400, beyond the range of any number)"},
        Refusal{"number_beyond_a_double_for_a_switch", SettingsText(R"("sea": 1e400)"),
                R"(my.json: "sea" must be true or false, not 1e400)"},
        Refusal{"nested_value_for_a_control", SettingsText(R"("depth": [7])"),
                R"(my.json: "depth" must be a whole number in 3..25, not […])"},
        Refusal{"long_text_for_a_control", SettingsText(R"("quality": ")" + std::string(5000, 'r') + "\""),
                R"(my.json: "quality" must be one of "basic", "flashy", "slopes", "realistic", not )"
                R"("rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"…)"},
        Refusal{"key_given_twice", SettingsText(R"("depth": 5, "seed": 1, "depth": 6)"),
                R"(my.json: "depth" is given twice; which one is meant?)"},
        Refusal{"garbage_after_a_null_byte", SettingsText("") + std::string(1, '\0') + "garbage",
                "my.json: not valid JSON: a null byte at byte 45; a settings file is text"},
        Refusal{"garbage_after_the_object", SettingsText("") + " {}",
                "my.json: not valid JSON: parse error at line 1, column 46: syntax error while parsing value - "
                "unexpected '{'; expected end of input"},
        Refusal{"long_token_in_a_syntax_error", SettingsText(R"("seed": ")" + std::string(5000, 'a') + "\n"),
                "my.json: not valid JSON: parse error at line 2, column 0: syntax error while parsing value - "
                "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n; last read: '\""
                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…'"},
        Refusal{"number_beyond_a_double_in_digits", SettingsText(R"("seed": 1)" + std::string(5000, '2')),
                R"(my.json: "seed" is 1222222222222222222222222222222222222222…, outside its range )"
                R"(-2147483648..2147483647)"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.label; });

// An unknown key does not refuse the file. It produces one warning, and the known entries beside
// it are still applied.
TEST(SettingsFile, AnUnknownEntryIsAWarningAndTheRestIsRead) {
  const app::SettingsRead read = app::ReadSettings(SettingsText(R"("colour": "green", "seed": 77)"), "my.json");
  EXPECT_EQ(read.Settings.Panel().Seed, 77);
  ASSERT_EQ(read.Warnings.size(), 1u);
  EXPECT_EQ(read.Warnings[0], R"(my.json: unknown entry "colour" ignored)");
}

// There are 80,001 unknown keys: the escaped one and 80,000 numbered ones. The first ten get a
// line each, and the rest share one count line, 80001 − 10 = 79991, giving 11 warnings.
TEST(SettingsFile, UnknownEntriesBeyondTheFirstTenAreCountedInOneLineAndShownEscaped) {
  // The key holds a bell and a newline through JSON escapes. The warning shows them escaped again
  // rather than as raw control characters.
  std::string entries = R"("bell\u0007\nline": 1)";
  for (int k = 0; k < 80000; ++k) entries += ", \"unknown-" + std::to_string(k) + "\": " + std::to_string(k);
  const app::SettingsRead read = app::ReadSettings(SettingsText(entries + R"(, "seed": 77)"), "my.json");
  EXPECT_EQ(read.Settings.Panel().Seed, 77);
  ASSERT_EQ(read.Warnings.size(), 11u);
  EXPECT_EQ(read.Warnings[0], R"(my.json: unknown entry "bell\u0007\nline" ignored)");
  EXPECT_EQ(read.Warnings[1], R"(my.json: unknown entry "unknown-0" ignored)");
  EXPECT_EQ(read.Warnings[10], "my.json: 79991 more unknown entries ignored");
}

// Only depth is given, so the expected settings are the defaults with seDepth, the control the
// file calls "depth", set to 9.
TEST(SettingsFile, AMissingEntryKeepsItsControlsDefault) {
  const app::SettingsRead read = app::ReadSettings(SettingsText(R"("depth": 9)"), "my.json");
  KeptSettings expected;
  expected.SetPosition(PanelControlNamed("seDepth"), 9);
  EXPECT_EQ(read.Settings, expected);
  EXPECT_TRUE(read.Warnings.empty());
}

// A landscape file carries extra keys of its own, map_size and files. These must be read without
// warnings while its settings still match.
TEST(SettingsFile, AnExportsLandscapeFileIsReadWithoutWarningsAboutItsOwnEntries) {
  KeptSettings s = AwayFromDefaults();
  nlohmann::ordered_json sidecar = app::SettingsJson(s, app::kLandscapeFileFormat);
  sidecar["map_size"] = 128;
  sidecar["files"] = {"heights.png", "landscape.glb"};
  const app::SettingsRead read = app::ReadSettings(sidecar.dump(), "landscape.json");
  EXPECT_EQ(read.Settings, s);
  EXPECT_TRUE(read.Warnings.empty());
}
