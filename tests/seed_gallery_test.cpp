// The seed gallery's pages: which seeds a page shows, and that each picture is
// the map picture orvanta-gen writes for that seed at the preview depth.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "app/core/preview_build.h"
#include "app/core/seed_gallery.h"
#include "export/rgb_png.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  // Binary mode keeps the bytes exactly as written, so the two PNG files can be compared whole as
  // strings.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case gives a base and the seeds expected from it. A page shows seeds base+1 to base+12,
// next is base+12 and previous is base-12, with 32-bit wraparound: kMax-5 plus 12 wraps to kMin+6,
// and kMin+3 minus 12 wraps to kMax-8.
TEST(SeedGallery, APageShowsTheTwelveSeedsAfterItsBaseAndPagesWrap) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t base, first, last, next, previous;
  };
  const Case cases[] = {
      {0, 1, 12, 12, -12},
      {41, 42, 53, 53, 29},
      {kMax - 5, kMax - 4, kMin + 6, kMin + 6, kMax - 17},
      {kMin + 3, kMin + 4, kMin + 15, kMin + 15, kMax - 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(app::GallerySeed(c.base, 0), c.first);
    EXPECT_EQ(app::GallerySeed(c.base, app::kGalleryPictures - 1), c.last);
    EXPECT_EQ(app::NextGalleryBase(c.base), c.next);
    EXPECT_EQ(app::PreviousGalleryBase(c.base), c.previous);
    // Stepping back undoes stepping forward, including across the wrap.
    EXPECT_EQ(app::PreviousGalleryBase(app::NextGalleryBase(c.base)), c.base);
  }
}

TEST(SeedGallery, EachPictureIsTheMapOrvantaGenWritesForItsSeedAtThePreviewDepth) {
  // The process id in the folder name keeps test runs on the same machine from sharing files.
  const fs::path dir = fs::temp_directory_path() / ("orvanta-gallery-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Depth 10 is deeper than a preview, so a picture at kPreviewDepth shows that the gallery uses
  // the preview depth and not the panel's depth.
  app::PanelSettings panel;  // the defaults, but deeper than a preview
  panel.Depth = 10;
  panel.Seed = 41;
  app::BuildWorker worker;
  std::array<app::GalleryPicture, app::kGalleryPictures> page =
      app::SubmitGalleryPage(worker, panel, panel.Seed, {.ImagesFolder = ORVANTA_ASSETS_DIR}, {});
  // The first, a middle and the last picture of the page are checked.
  for (const int k : {0, 7, app::kGalleryPictures - 1}) {
    const app::GalleryPicture& picture = page[static_cast<std::size_t>(k)];
    SCOPED_TRACE(picture.Seed);
    // The job has to finish before its result is taken.
    picture.Job->Wait();
    const std::unique_ptr<app::StandaloneLandscape> built = picture.Job->TakeResult();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->Landscape.Depth(), app::kPreviewDepth);
    const fs::path ours = dir / ("ours" + std::to_string(k) + ".png");
    const fs::path theirs = dir / ("gen" + std::to_string(k) + ".png");
    exporting::WriteRgbPng(ours.string(), picture.Picture->Width, picture.Picture->Height, picture.Picture->Rgb);
    // The generator is run for the same seed, depth, images and picture side, and writes its map
    // picture to theirs.
    const std::string command = std::string(ORVANTA_GEN_PATH) + " --images " + ORVANTA_ASSETS_DIR + " --depth " +
                                std::to_string(app::kPreviewDepth) + " --seed " + std::to_string(picture.Seed) +
                                " --map " + theirs.string() + " --map-size " +
                                std::to_string(app::kGalleryPictureSide);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The files must match byte for byte, not only in their pixels.
    EXPECT_EQ(ReadFile(ours), ReadFile(theirs)) << "seed " << picture.Seed;
  }
  fs::remove_all(dir);
}

}  // namespace
