// cmake --install into a temporary prefix: every file where it belongs, a
// desktop entry that validates, and orvanta-gen run from the prefix in another
// folder finding the installed images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/texture_file_names.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("orvanta-install-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "elsewhere");
    prefix = root / "prefix";
    installExit = Run(std::string(ORVANTA_CMAKE) + " --install " + ORVANTA_BUILD_DIR + " --prefix " +
                      prefix.string());
  }
  static void TearDownTestSuite() { fs::remove_all(root); }

  // Runs command in folder; its output goes to root/out.
  static int Run(const std::string& command, const fs::path& folder = fs::current_path()) {
    const std::string line = "cd '" + folder.string() + "' && " + command + " >'" + (root / "out").string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Output() { return ReadFile(root / "out"); }

  static inline fs::path root, prefix;
  static inline int installExit = -1;
};

}  // namespace

TEST_F(Install, PutsEveryFileWhereItBelongs) {
  ASSERT_EQ(installExit, 0);
  for (const char* program : {"bin/orvanta", "bin/orvanta-gen"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / program)) << program;
    EXPECT_EQ(::access((prefix / program).c_str(), X_OK), 0) << program;
  }
  for (const char* image : app::kTextureImageFiles)
    EXPECT_EQ(ReadFile(prefix / "share/orvanta/textures" / image), ReadFile(fs::path(ORVANTA_ASSETS_DIR) / image))
        << image;
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/orvanta.svg"));
}

TEST_F(Install, TheDesktopEntryValidatesAndOpensSettingsFiles) {
  ASSERT_EQ(installExit, 0);
  const fs::path entry = prefix / "share/applications/orvanta.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry));
  EXPECT_EQ(Run("desktop-file-validate '" + entry.string() + "'"), 0) << Output();
  EXPECT_EQ(Output(), "") << "no warnings either";
  const std::string text = ReadFile(entry);
  EXPECT_NE(text.find("\nMimeType=application/json;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=orvanta %f\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=orvanta\n"), std::string::npos) << text;
}

// "Realistic" land cover samples all seven images; run in a folder without
// them, the installed orvanta-gen must take its own and paint what the build
// tree's paints with the sources' images.
TEST_F(Install, OrvantaGenFromThePrefixFindsItsImagesFromAnyFolder) {
  ASSERT_EQ(installExit, 0);
  const std::string args = " --depth 5 --quality realistic --texture-scale 1 --texture ";
  ASSERT_EQ(Run((prefix / "bin/orvanta-gen").string() + args + "installed.png", root / "elsewhere"), 0) << Output();
  ASSERT_EQ(Run(std::string(ORVANTA_GEN_PATH) + " --images " + ORVANTA_ASSETS_DIR + args + "built.png", root), 0)
      << Output();
  EXPECT_EQ(ReadFile(root / "elsewhere/installed.png"), ReadFile(root / "built.png"));
}
