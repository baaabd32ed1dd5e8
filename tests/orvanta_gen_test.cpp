// orvanta-gen as a user runs it: options, outputs, exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/core/settings_file.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exitCode;
  std::string out, err;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OrvantaGen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("orvanta-gen-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  RunResult Run(const std::string& args) {
    const std::string command = std::string(ORVANTA_GEN_PATH) + " " + args + " >" + (dir / "out").string() +
                                " 2>" + (dir / "err").string();
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
  }
  fs::path dir;
};

}  // namespace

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
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
}

// The summary's heights_min and heights_max are the landscape's, as the heights
// file holds them; min_height and max_height stay the fractal fill's bounds.
// The README names every key.
TEST_F(OrvantaGen, TheSummaryGivesTheFinalHeightRangeAndTheReadmeEveryKey) {
  const fs::path heights = dir / "h.f32";
  const RunResult r = Run("--depth 6 --no-land-cover --heights " + heights.string() + " --summary");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json summary = nlohmann::json::parse(r.out);
  const std::string bytes = ReadFile(heights);
  std::vector<float> h(bytes.size() / sizeof(float));
  std::memcpy(h.data(), bytes.data(), h.size() * sizeof(float));
  ASSERT_FALSE(h.empty());
  const auto [lowest, highest] = std::minmax_element(h.begin(), h.end());
  EXPECT_EQ(summary.at("heights_min").get<float>(), *lowest);
  EXPECT_EQ(summary.at("heights_max").get<float>(), *highest);
  EXPECT_LT(summary.at("min_height").get<float>(), *lowest) << "the fill's bounds, before the sea is levelled";

  const std::string readme = ReadFile(fs::path(ORVANTA_ASSETS_DIR) / ".." / "README.md");
  for (const auto& [key, value] : summary.items())
    EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << key << " is not in the README";
}

TEST_F(OrvantaGen, EqualOptionsGiveIdenticalFilesAndOtherSeedsDiffer) {
  const std::string common = "--depth 5 --no-land-cover --sea-level 6 --stepped --heights ";
  ASSERT_EQ(Run(common + (dir / "a.f32").string()).exitCode, 0);
  ASSERT_EQ(Run(common + (dir / "b.f32").string()).exitCode, 0);
  ASSERT_EQ(Run(common + (dir / "c.f32").string() + " --seed 5").exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "a.f32"), ReadFile(dir / "b.f32"));
  EXPECT_NE(ReadFile(dir / "a.f32"), ReadFile(dir / "c.f32"));
}

TEST_F(OrvantaGen, BadOptionsNameTheOptionAndItsRangeWithExitCodeTwo) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--depth 26", "--depth: Value 26 not in range 3 to 25"},
      {"--depth 2", "--depth: Value 2 not in range 3 to 25"},
      {"--robustness -3", "--robustness: Value -3 not in range -2 to 5"},
      {"--steep x", "--steep: Value x not in range 0 to 90"},
      {"--seed 4294967296", "--seed: Value 4294967296 not in range -2147483648 to 2147483647"},
      {"--quality shiny", "--quality: shiny not in {basic,flashy,slopes,realistic}"},
      {"--frobnicate", "not expected: --frobnicate"},
      {"--depth", "--depth: 1 required INT:3..25 missing"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST_F(OrvantaGen, ADepthTooLargeForMemoryEndsWithAMessage) {
  const RunResult r = Run("--depth 25 --no-land-cover");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("orvanta-gen: Not enough memory for a landscape of depth 25: about ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" GB needed, "), std::string::npos) << r.err;
}

TEST_F(OrvantaGen, OutputsThatCannotBeWrittenAsAskedAreRefusedBeforeBuilding) {
  const std::string a = (dir / "a.out").string();
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--heights ''", "orvanta-gen: --heights needs a file name\n"},
      {"--texture ''", "orvanta-gen: --texture needs a file name\n"},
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

TEST_F(OrvantaGen, SettingsFileEntriesGiveWayToOptionsWhereverTheyStand) {
  const std::string file = (dir / "start.json").string();
  ASSERT_EQ(Run("--depth 5 --seed 31 --no-cyclic --quality slopes --save-settings " + file).exitCode, 0);
  for (const std::string& args : {"--seed 9 --settings " + file, "--settings " + file + " --seed 9"}) {
    const std::string saved = (dir / "saved.json").string();
    const RunResult r = Run(args + " --save-settings " + saved);
    ASSERT_EQ(r.exitCode, 0) << args << ": " << r.err;
    const app::PanelSettings panel = app::ReadSettingsFile(saved).Settings.Panel();
    EXPECT_EQ(panel.Seed, 9) << args;
    EXPECT_EQ(panel.Depth, 5) << args;
    EXPECT_FALSE(panel.Cyclic) << args;
    EXPECT_EQ(panel.Quality, static_cast<int>(app::LandCoverQuality::Slopes)) << args;
  }
  // The same settings through the file or as options give the same heights.
  ASSERT_EQ(Run("--settings " + file + " --heights " + (dir / "a.f32").string()).exitCode, 0);
  ASSERT_EQ(Run("--depth 5 --seed 31 --no-cyclic --quality slopes --heights " + (dir / "b.f32").string()).exitCode,
            0);
  EXPECT_EQ(ReadFile(dir / "a.f32"), ReadFile(dir / "b.f32"));
}

TEST_F(OrvantaGen, ARefusedSettingsFileStopsBeforeBuildingWithExitCodeTwo) {
  {
    std::ofstream bad(dir / "bad.json");
    bad << R"({"format": "orvanta-settings", "version": 1, "sea-level": 11, "colour": "red"})";
  }
  const RunResult r = Run("--settings " + (dir / "bad.json").string() + " --heights " + (dir / "h.f32").string());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bad.json: \"sea-level\" is 11, outside its range 0..10"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "h.f32"));
}
