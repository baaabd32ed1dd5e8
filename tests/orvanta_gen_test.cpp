// orvanta-gen as a user runs it: options, outputs, exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <system_error>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/landscape_build.h"
#include "app/core/map_picture.h"
#include "app/core/settings_file.h"
#include "export/rgb_png.h"

namespace fs = std::filesystem;

namespace {

// exitCode is −1 when the child did not exit normally; out and err hold all it wrote to stdout and
// stderr.
struct RunResult {
  int exitCode;
  std::string out, err;
};

// A missing file gives an empty string, as the iterator range is empty once opening fails.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a folder of its own, named from the process id and the test's name, so tests and
// concurrent runs of the binary do not meet; TearDown removes it with everything written.
class OrvantaGen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("orvanta-gen-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs orvanta-gen with args, after shellSetup (such as a ulimit).
  RunResult Run(const std::string& args, const std::string& shellSetup = "") {
    // Arguments go to the shell unquoted, so the tests quote their own, as in ''. shellSetup
    // prefixes the command, so a ulimit affects only this run. stdout and stderr are overwritten
    // on every call.
    const std::string command = shellSetup + std::string(ORVANTA_GEN_PATH) + " " + args + " >" + (dir / "out").string() +
                                " 2>" + (dir / "err").string();
    // std::system returns a wait status: WEXITSTATUS has meaning only when WIFEXITED holds.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
  }
  fs::path dir;
};

}  // namespace

// Depth 7 gives 128 cells a side, so 129 × 129 points of 4-byte floats: 66564 bytes.
TEST_F(OrvantaGen, WritesTheHeightsAndASummary) {
  const fs::path heights = dir / "h.f32";
  const RunResult r = Run("--depth 7 --no-land-cover --heights " + heights.string() + " --summary");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fs::file_size(heights), 129u * 129u * 4u);
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_NE(r.out.find("\"map_size\": 128"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"tile_size\": 32"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"min_height\": "), std::string::npos);
  EXPECT_NE(r.out.find("\"ComputeHeights\": "), std::string::npos);
  // The first newline being the last byte means the summary is one line ending in a newline.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
}

// The summary's heights_min and heights_max are the landscape's, as the heights
// file holds them; min_height and max_height stay the fractal fill's bounds.
// The README names every key.
TEST_F(OrvantaGen, TheSummaryGivesTheFinalHeightRangeAndTheReadmeEveryKey) {
  const fs::path heights = dir / "h.f32";
  const RunResult r = Run("--depth 6 --no-land-cover --heights " + heights.string() + " --summary");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // parse throws on anything but valid JSON, ending the test there.
  const nlohmann::json summary = nlohmann::json::parse(r.out);
  const std::string bytes = ReadFile(heights);
  // The file is raw floats: its size divided by four, with any trailing bytes left out.
  std::vector<float> h(bytes.size() / sizeof(float));
  std::memcpy(h.data(), bytes.data(), h.size() * sizeof(float));
  ASSERT_FALSE(h.empty());
  const auto [lowest, highest] = std::minmax_element(h.begin(), h.end());
  EXPECT_EQ(summary.at("heights_min").get<float>(), *lowest);
  EXPECT_EQ(summary.at("heights_max").get<float>(), *highest);
  // Strictly lower: the fill's bound lies below every final height.
  EXPECT_LT(summary.at("min_height").get<float>(), *lowest) << "the fill's bounds, before the sea is levelled";

  // The README is taken one folder above the assets, and each key must appear there in backquotes.
  const std::string readme = ReadFile(fs::path(ORVANTA_ASSETS_DIR) / ".." / "README.md");
  for (const auto& [key, value] : summary.items())
    EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << key << " is not in the README";
}

TEST_F(OrvantaGen, EqualOptionsGiveIdenticalFilesAndOtherSeedsDiffer) {
  // The first two runs give no --seed, so the default seed itself must give the same bytes each
  // time.
  const std::string common = "--depth 5 --no-land-cover --sea-level 6 --stepped --heights ";
  ASSERT_EQ(Run(common + (dir / "a.f32").string()).exitCode, 0);
  ASSERT_EQ(Run(common + (dir / "b.f32").string()).exitCode, 0);
  ASSERT_EQ(Run(common + (dir / "c.f32").string() + " --seed 5").exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "a.f32"), ReadFile(dir / "b.f32"));
  EXPECT_NE(ReadFile(dir / "a.f32"), ReadFile(dir / "c.f32"));
}

// Every case runs alone and must end with exit code 2; its message may stand anywhere in stderr.
TEST_F(OrvantaGen, BadOptionsNameTheOptionAndItsRangeWithExitCodeTwo) {
  struct Case {
    const char* args;
    const char* message;
  };
  // 4294967296 is 2^32, beyond the 32-bit signed range the message states; "0x40" is refused as
  // not decimal although sixty-four is in range.
  const Case cases[] = {
      {"--depth 26", "--depth is 26, outside its range 3..25"},
      {"--depth 2", "--depth is 2, outside its range 3..25"},
      {"--robustness -3", "--robustness is -3, outside its range -2..5"},
      {"--steep x", "--steep must be a whole number in 0..90, not \"x\""},
      {"--seed 4294967296", "--seed is 4294967296, outside its range -2147483648..2147483647"},
      {"--quality shiny", "--quality must be one of \"basic\", \"flashy\", \"slopes\", \"realistic\", not \"shiny\""},
      {"--frobnicate", "not expected: --frobnicate"},
      {"--depth", "--depth: 1 required INT:3..25 missing"},
      {"--map m.png --map-size 15", "--map-size is 15, outside its range 16..8192"},
      {"--map m.png --map-size 8193", "--map-size is 8193, outside its range 16..8192"},
      {"--map m.png --map-size 0x40", "--map-size must be a whole number in 16..8192, not \"0x40\""},
      {"--map-size 64", "--map-size requires --map"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}

// --map writes the map picture of the landscape the same settings build here,
// byte for byte, with land cover and in grey without it.
TEST_F(OrvantaGen, WritesTheMapPictureOfTheLandscape) {
  struct Case {
    std::string options;
    int side;
    bool landCover;
  };
  // The in-process build sets Cyclic from landCover, matching the options: the first case keeps
  // the defaults, the second turns both off.
  const Case cases[] = {{"", app::kDefaultMapPictureSide, true},
                        {"--map-size 100 --no-land-cover --no-cyclic", 100, false}};
  for (const Case& c : cases) {
    const fs::path written = dir / "map.png", expected = dir / "expected.png";
    const RunResult r =
        Run("--depth 6 --images " + std::string(ORVANTA_ASSETS_DIR) + " " + c.options + " --map " + written.string());
    ASSERT_EQ(r.exitCode, 0) << c.options << ": " << r.err;
    // Everything not set here comes from PanelSettings' defaults, which must match the tool's for
    // the bytes to agree.
    app::PanelSettings settings;
    settings.Depth = 6;
    settings.LandCover = c.landCover;
    settings.Cyclic = c.landCover;
    app::StandaloneLandscape built;
    built.Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR});
    // The expected picture goes through the same PNG writer, so the files can be compared byte for
    // byte.
    const app::MapPicture map = app::MakeMapPicture(built.Landscape, built.Library, c.side);
    exporting::WriteRgbPng(expected.string(), map.Width, map.Height, map.Rgb);
    EXPECT_EQ(ReadFile(written), ReadFile(expected)) << c.options;
  }
}

// Exit code 1, unlike the 2 for bad options; rfind at position 0 checks that stderr starts with
// these words.
TEST_F(OrvantaGen, ADepthTooLargeForMemoryEndsWithAMessage) {
  const RunResult r = Run("--depth 25 --no-land-cover");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("orvanta-gen: Not enough memory for a landscape of depth 25: about ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" GB needed, "), std::string::npos) << r.err;
}

// Each case must exit with 2 and leave a.out uncreated, even where a.out is one of the outputs
// named.
TEST_F(OrvantaGen, OutputsThatCannotBeWrittenAsAskedAreRefusedBeforeBuilding) {
  const std::string a = (dir / "a.out").string();
  struct Case {
    std::string args;
    std::string message;
  };
  // The last case names the same file through "." and checks only the middle of the message.
  const Case cases[] = {
      {"--heights ''", "orvanta-gen: --heights needs a file name\n"},
      {"--texture ''", "orvanta-gen: --texture needs a file name\n"},
      {"--map ''", "orvanta-gen: --map needs a file name\n"},
      {"--texture " + a + " --map " + a, "orvanta-gen: --texture and --map name the same file " + a + "\n"},
      {"--no-land-cover --texture " + a,
       "orvanta-gen: --texture needs land cover, which --no-land-cover turns off: no texture is made\n"},
      {"--heights " + a + " --texture " + a, "orvanta-gen: --heights and --texture name the same file " + a + "\n"},
      {"--heights " + a + " --texture " + (dir / "." / "a.out").string(), " name the same file "},
  };
  for (const Case& c : cases) {
    const RunResult r = Run("--depth 12 " + c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(fs::exists(a)) << c.args;
  }
}

// A settings file is saved from options first; a later --seed 9, before or after --settings, must
// win while the other entries come from the file.
TEST_F(OrvantaGen, SettingsFileEntriesGiveWayToOptionsWhereverTheyStand) {
  const std::string file = (dir / "start.json").string();
  ASSERT_EQ(Run("--depth 5 --seed 31 --no-cyclic --quality slopes --save-settings " + file).exitCode, 0);
  for (const std::string& args : {"--seed 9 --settings " + file, "--settings " + file + " --seed 9"}) {
    const std::string saved = (dir / "saved.json").string();
    const RunResult r = Run(args + " --save-settings " + saved);
    ASSERT_EQ(r.exitCode, 0) << args << ": " << r.err;
    // Settings.Panel() gives the panel values of what the run saved, so the test checks what the
    // run used.
    const app::PanelSettings panel = app::ReadSettingsFile(saved).Settings.Panel();
    EXPECT_EQ(panel.Seed, 9) << args;
    EXPECT_EQ(panel.Depth, 5) << args;
    EXPECT_FALSE(panel.Cyclic) << args;
    EXPECT_EQ(panel.Quality, static_cast<int>(app::LandCoverQuality::Slopes)) << args;
  }
  // The same settings through the file or as options give the same heights.
  ASSERT_EQ(Run("--settings " + file + " --heights " + (dir / "a.f32").string()).exitCode, 0);
  // These options are the same as those saved in the file, so the two heights files must be
  // byte-identical.
  ASSERT_EQ(Run("--depth 5 --seed 31 --no-cyclic --quality slopes --heights " + (dir / "b.f32").string()).exitCode,
            0);
  EXPECT_EQ(ReadFile(dir / "a.f32"), ReadFile(dir / "b.f32"));
}

// The file also has an unknown "colour"; the out-of-range sea-level is what refuses it, and no
// heights file may appear.
TEST_F(OrvantaGen, ARefusedSettingsFileStopsBeforeBuildingWithExitCodeTwo) {
  {
    std::ofstream bad(dir / "bad.json");
    // sea-level 11 is one past its range 0..10.
    bad << R"({"format": "orvanta-settings", "version": 1, "sea-level": 11, "colour": "red"})";
  }
  const RunResult r = Run("--settings " + (dir / "bad.json").string() + " --heights " + (dir / "h.f32").string());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bad.json: \"sea-level\" is 11, outside its range 0..10"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "h.f32"));
}

// Leading zeros are decimal: 010 is ten, not the octal eight, and -010 is −10.
TEST_F(OrvantaGen, NumbersAreReadAsPlainDecimal) {
  const fs::path saved = dir / "saved.json";
  const RunResult r = Run("--depth 010 --seed -010 --save-settings " + saved.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const app::PanelSettings panel = app::ReadSettingsFile(saved.string()).Settings.Panel();
  EXPECT_EQ(panel.Depth, 10);
  EXPECT_EQ(panel.Seed, -10);
}

namespace {

// A command line that must be refused: before any work, with the words that
// say which option or entry and why, and leaving the folder as it was.
struct RefusedRun {
  // The name gtest gives the instance.
  const char* label;
  std::string args;     // "{dir}" stands for the test's folder
  std::string message;  // stderr's line, after "orvanta-gen: ", or its end
  // Called on the work folder before the listing taken as the folder's state.
  void (*prepare)(const fs::path& dir) = nullptr;  // makes the files the run needs
  // 2 for refused options, 1 for failures while running, 0 for warnings that let the run go on.
  int exitCode = 2;
  std::string shellSetup = "";  // such as a ulimit
};

// gtest prints the arguments to identify a failing case.
void PrintTo(const RefusedRun& run, std::ostream* os) { *os << run.args; }

// Binary mode writes the text as given, null bytes included.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// {dir}/loop and {dir}/loop2, two symbolic links that lead to each other.
void MakeSymbolicLinkLoop(const fs::path& d) {
  // create_symlink(target, link): loop2 points to loop and loop to loop2, so neither resolves.
  fs::create_symlink(d / "loop", d / "loop2");
  fs::create_symlink(d / "loop2", d / "loop");
}

// Wraps entries in the format and version header a settings file needs.
std::string Settings(const std::string& entries) {
  return R"({"format": "orvanta-settings", "version": 1, )" + entries + "}";
}

// Every entry of a folder, with its size, to see that nothing was left behind.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  // Sizes are part of each entry, so a file shrunk or grown also shows as a change.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::error_code error;
    // The error_code overloads make entries such as the link loop give size 0 rather than throw.
    const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
    names.push_back(entry.path().lexically_relative(dir).string() + " " + std::to_string(size));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Combines the per-test folder of OrvantaGen with the table's parameters.
class RefusedCommandLine : public OrvantaGen, public testing::WithParamInterface<RefusedRun> {};

}  // namespace

TEST_P(RefusedCommandLine, SaysWhyAndLeavesNothingBehind) {
  const RefusedRun& run = GetParam();
  fs::create_directories(dir / "work");
  if (run.prepare) run.prepare(dir / "work");
  const std::vector<std::string> before = Listing(dir / "work");
  const auto inFolder = [&](std::string text) {
    // Replaces each "{dir}" (five characters) with the work folder's path, in arguments and
    // messages alike.
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, (dir / "work").string());
    return text;
  };
  const RunResult r = Run(inFolder(run.args), run.shellSetup);
  EXPECT_EQ(r.exitCode, run.exitCode) << r.err;
  // Starts with "orvanta-gen: ", checked at position 0 by rfind.
  EXPECT_EQ(r.err.rfind("orvanta-gen: ", 0), 0u) << r.err;
  // The newline makes the message end a line, so a longer line does not match.
  EXPECT_NE(r.err.find(inFolder(run.message) + "\n"), std::string::npos) << r.err;
  // The same listing as before: nothing created, removed or resized.
  EXPECT_EQ(Listing(dir / "work"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommandLine,
    testing::Values(
        // Settings files that crashed or hung the reader.
        RefusedRun{"settings_nested_100000_deep", "--settings {dir}/deep.json --heights {dir}/h.f32",
                   "{dir}/deep.json: \"depth\" holds values nested more than 64 deep; a settings file holds plain "
                   "values",
                   [](const fs::path& d) {
                     // A hundred thousand opening brackets, then as many closing ones, as the
                     // value of "depth".
                     WriteText(d / "deep.json", Settings("\"depth\": " + std::string(100000, '[') +
                                                         std::string(100000, ']') + ", \"seed\": 1"));
                   }},
        RefusedRun{"settings_number_beyond_a_double", "--settings {dir}/big.json --heights {dir}/h.f32",
                   "{dir}/big.json: \"depth\" is 1e400, outside its range 3..25",
                   [](const fs::path& d) { WriteText(d / "big.json", Settings(R"("seed": 1, "depth": 1e400)")); }},
        RefusedRun{"settings_80000_unknown_keys", "--settings {dir}/many.json --save-settings /dev/null",
                   "{dir}/many.json: 79990 more unknown entries ignored",
                   [](const fs::path& d) {
                     std::string entries = R"("depth": 5)";
                     for (int k = 0; k < 80000; ++k) entries += ", \"k" + std::to_string(k) + "\": 0";
                     // The expected exit code is 0: unknown entries are reported, not refused.
                     WriteText(d / "many.json", Settings(entries));
                   },
                   0},
        // Accepted before, refused now.
        RefusedRun{"settings_without_a_name", "--settings '' --heights {dir}/h.f32", "--settings needs a file name"},
        RefusedRun{"settings_with_garbage_after_a_null_byte", "--settings {dir}/nul.json --heights {dir}/h.f32",
                   "{dir}/nul.json: not valid JSON: a null byte at byte 57; a settings file is text",
                   [](const fs::path& d) {
                     // The JSON before the null byte is 56 bytes, so the null byte is byte 57,
                     // counting from 1.
                     WriteText(d / "nul.json", Settings(R"("depth": 5)") + std::string(1, '\0') + "garbage");
                   }},
        RefusedRun{"mesh_triangles_negative", "--export {dir}/e --mesh-triangles -1",
                   "--mesh-triangles must be a whole number of triangles, 0 for the full mesh, not \"-1\""},
        RefusedRun{"mesh_triangles_beyond_64_bits", "--export {dir}/e --mesh-triangles 18446744073709551616",
                   "--mesh-triangles is 18446744073709551616, more than the 32768 triangles of the full mesh at "
                   "depth 7"},
        RefusedRun{"mesh_triangles_empty", "--export {dir}/e --mesh-triangles ''",
                   "--mesh-triangles must be a whole number of triangles, 0 for the full mesh, not \"\""},
        RefusedRun{"mesh_triangles_without_a_mesh", "--export {dir}/e --formats png16 --mesh-triangles 100",
                   "--mesh-triangles changes nothing without a mesh in --formats (gltf or obj)"},
        RefusedRun{"hexadecimal", "--depth 0x8 --heights {dir}/h.f32",
                   "--depth must be a whole number in 3..25, not \"0x8\""},
        RefusedRun{"space_before", "--seed ' 7' --heights {dir}/h.f32",
                   "--seed must be a whole number in -2147483648..2147483647, not \" 7\""},
        RefusedRun{"space_after", "--seed '7 ' --heights {dir}/h.f32",
                   "--seed must be a whole number in -2147483648..2147483647, not \"7 \""},
        RefusedRun{"settings_key_given_twice", "--settings {dir}/twice.json --heights {dir}/h.f32",
                   "{dir}/twice.json: \"seed\" is given twice; which one is meant?",
                   [](const fs::path& d) { WriteText(d / "twice.json", Settings(R"("seed": 1, "seed": 2)")); }},
        RefusedRun{"prefix_dot", "--export {dir}/e --prefix .",
                   "--prefix: a file-name prefix cannot start with . (the files would be hidden)"},
        RefusedRun{"prefix_with_a_slash", "--export {dir}/e --prefix a/b", "--prefix: a file-name prefix cannot contain /"},
        RefusedRun{"prefix_with_a_newline", "--export {dir}/e --prefix \"$(printf 'a\\nb')\"",
                   "--prefix: a file-name prefix cannot contain control characters such as a newline"},
        RefusedRun{"prefix_with_a_tab", "--export {dir}/e --prefix \"$(printf 'a\\tb')\"",
                   "--prefix: a file-name prefix cannot contain control characters such as a newline"},
        // Outputs checked before the build.
        RefusedRun{"output_where_no_file_can_be_made", "--depth 12 --heights /sys/h.f32",
                   "--heights /sys/h.f32: cannot create files in /sys: Permission denied"},
        RefusedRun{"export_into_a_file", "--depth 12 --export {dir}/afile",
                   "--export {dir}/afile: it is a file, not a folder",
                   [](const fs::path& d) { WriteText(d / "afile", "mine"); }},
        RefusedRun{"export_and_heights_on_one_path", "--depth 12 --export {dir}/e --heights {dir}/e",
                   "--heights names the folder --export writes into, {dir}/e"},
        RefusedRun{"output_inside_another_output", "--depth 12 --heights {dir}/h --texture {dir}/h/t.png",
                   "--texture {dir}/h/t.png lies inside --heights's file {dir}/h"},
        RefusedRun{"output_in_a_missing_folder", "--depth 12 --heights {dir}/none/h.f32",
                   "--heights {dir}/none/h.f32: its folder {dir}/none does not exist"},
        RefusedRun{"output_below_a_file", "--depth 12 --heights {dir}/afile/h.f32",
                   "--heights {dir}/afile/h.f32: {dir}/afile is a file, not a folder",
                   [](const fs::path& d) { WriteText(d / "afile", "mine"); }},
        RefusedRun{"output_that_is_a_folder", "--depth 12 --export {dir}/e", "--export {dir}/e/heights.png: it is a folder",
                   [](const fs::path& d) { fs::create_directories(d / "e" / "heights.png"); }},
        // An export is all or nothing: here its files grow past a size limit.
        RefusedRun{"export_running_out_of_room", "--depth 6 --export {dir}/e",
                   "cannot write {dir}/e/landscape.obj: File too large", nullptr, 1, "trap '' XFSZ; ulimit -f 64 && "},
        RefusedRun{"settings_through_a_symbolic_link_loop", "--settings {dir}/loop --heights {dir}/h.f32",
                   "Cannot open settings file {dir}/loop: its path goes round a loop of symbolic links",
                   MakeSymbolicLinkLoop},
        // Refused from the image's header, before decoding.
        RefusedRun{"image_claiming_more_than_its_data_holds", "--images {dir}/images --heights {dir}/h.f32",
                   "Cannot decode JPEG file {dir}/images/mousse_1.jpg: its 322 bytes cannot hold the 16384 x 16384 "
                   "pixels its header claims",
                   [](const fs::path& d) {
                     // The shipped images are copied and mousse_1.jpg replaced, so only that
                     // file's header is at fault.
                     fs::copy(ORVANTA_ASSETS_DIR, d / "images");
                     fs::copy_file(fs::path(ORVANTA_TEST_DATA_DIR) / "jpeg" / "claims_16384_square.jpg",
                                   d / "images" / "mousse_1.jpg", fs::copy_options::overwrite_existing);
                   },
                   1},
        // Messages in our words.
        RefusedRun{"path_too_long", "--heights {dir}/" + std::string(5000, 'a'),
                   " bytes long, more than the 4095 the system takes"},
        RefusedRun{"name_too_long", "--heights {dir}/" + std::string(300, 'a') + "/h.f32",
                   " in it is 300 bytes long, more than the 255 a name may have"},
        RefusedRun{"symbolic_link_loop", "--heights {dir}/loop/h.f32",
                   "--heights {dir}/loop/h.f32: its path goes round a loop of symbolic links",
                   MakeSymbolicLinkLoop},
        RefusedRun{"named_pipe_without_a_reader", "--texture {dir}/pipe",
                   "--texture {dir}/pipe: it is a named pipe that nothing reads from",
                   [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0); }},
        RefusedRun{"images_folder_missing", "--images {dir}/none --heights {dir}/h.f32",
                   "--images {dir}/none: there is no such folder"},
        RefusedRun{"images_folder_a_file", "--images {dir}/afile --heights {dir}/h.f32",
                   "--images {dir}/afile: it is a file, not a folder",
                   [](const fs::path& d) { WriteText(d / "afile", "mine"); }},
        RefusedRun{"images_folder_empty", "--images {dir}/images --heights {dir}/h.f32",
                   "--images {dir}/images: it is empty; it must hold the seven texture images mousse_1.jpg, Sea.jpg, "
                   "004_neige.jpg, 017Roche.jpg, 058terresable-sombre.jpg, nature073-Terre+Herbe.jpg, "
                   "057terresable-Clair.jpg",
                   [](const fs::path& d) { fs::create_directories(d / "images"); }},
        RefusedRun{"images_folder_lacking_some", "--images {dir}/images --heights {dir}/h.f32",
                   "--images {dir}/images: it lacks mousse_1.jpg, 004_neige.jpg, 017Roche.jpg, "
                   "058terresable-sombre.jpg, nature073-Terre+Herbe.jpg, 057terresable-Clair.jpg of the seven texture "
                   "images",
                   [](const fs::path& d) {
                     // With only Sea.jpg present, the other six are named as lacking, in the order
                     // the message lists them.
                     fs::create_directories(d / "images");
                     fs::copy_file(fs::path(ORVANTA_ASSETS_DIR) / "Sea.jpg", d / "images" / "Sea.jpg");
                   }},
        RefusedRun{"not_a_number", "--depth abc --heights {dir}/h.f32",
                   "--depth must be a whole number in 3..25, not \"abc\""},
        RefusedRun{"unknown_key_with_control_characters", "--settings {dir}/bell.json --save-settings /dev/null",
                   "{dir}/bell.json: unknown entry \"bell\\u0007\\nline\" ignored",
                   [](const fs::path& d) { WriteText(d / "bell.json", Settings(R"("bell\u0007\nline": 1)")); }, 0}),
    [](const testing::TestParamInfo<RefusedRun>& info) { return std::string(info.param.label); });

namespace {

// signal is sent to the running export; exitCode and words are what must follow.
struct StopCase {
  const char* label;
  int signal;
  int exitCode;
  const char* words;
};

class StoppedExport : public OrvantaGen, public testing::WithParamInterface<StopCase> {};

// Whether folder holds a temporary file of an export under way.
bool HoldsTemporaries(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (entry->path().extension() == ".part") return true;
  return false;
}

}  // namespace

// SIGTERM or SIGINT (Ctrl+C) while an export's files are being written: they
// are removed with the folder the export made, and the exit code is the one a
// shell gives for the signal.
TEST_P(StoppedExport, LeavesNoFileAndEndsWithTheSignalsExitCode) {
  // fork and exec, not std::system, so the test holds the tool's own pid to signal, with no shell
  // between.
  const fs::path folder = dir / "export";
  const std::string err = (dir / "err").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only stderr is kept; _exit(127) runs only when execl fails, and skips the test binary's exit
    // handlers in the child.
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::execl(ORVANTA_GEN_PATH, "orvanta-gen", "--depth", "10", "--export", folder.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  bool ended = false;
  // The export's files keep their temporary names until all are complete.
  while (!HoldsTemporaries(folder)) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    ::usleep(1000);
  }
  ASSERT_FALSE(ended) << "the run ended before its export was seen: " << ReadFile(err);
  ::kill(child, GetParam().signal);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // 128 plus the signal's number: SIGTERM 15 gives 143 and SIGINT 2 gives 130, which requires the
  // tool to catch the signal and exit.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), GetParam().exitCode);
  EXPECT_NE(ReadFile(err).find(GetParam().words), std::string::npos) << ReadFile(err);
  // The export folder must be gone, not only its temporary files.
  EXPECT_FALSE(fs::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedExport,
                         testing::Values(StopCase{"sigterm", SIGTERM, 143, "orvanta-gen: stopped by SIGTERM"},
                                         StopCase{"sigint", SIGINT, 130, "orvanta-gen: stopped by SIGINT"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.label); });

// A ulimit on the address space counts as much as the machine's free memory:
// a build beyond it is refused at once, not after a quarter of a minute.
TEST_F(OrvantaGen, ABuildBeyondTheAddressSpaceLimitIsRefusedAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any such limit";
#else
  // ulimit -v counts kibibytes: 2000000 × 1024 = 2048000000 bytes, the 2.048 GB the check below
  // refers to.
  const RunResult r = Run("--depth 13 --no-land-cover --heights " + (dir / "h.f32").string(), "ulimit -v 2000000 && ");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("orvanta-gen: Not enough memory for a landscape of depth 13: about "), std::string::npos) << r.err;
  // Of the 2.048 GB the limit allows, what the process already maps is taken.
  EXPECT_TRUE(std::regex_search(r.err, std::regex(" GB needed, (1\\.[5-9]|2\\.0) GB available\n"))) << r.err;
  EXPECT_FALSE(fs::exists(dir / "h.f32"));
#endif
}
