/*
 * Lays out the seed gallery's pages. Each picture's seed follows the base in wrapping 32-bit
 * arithmetic. SubmitGalleryPage makes one preview-depth build request per picture, with that
 * picture's seed. It hands all twelve requests to the worker in a single SubmitAll call and stores
 * each returned job beside its picture.
 */
#include "app/core/seed_gallery.h"

#include <vector>

#include "app/core/preview_build.h"

namespace app {
namespace {

// Seeds added in 32 bits, wrapping, as the seed box holds any 32-bit integer.
std::int32_t SeedPlus(std::int32_t seed, std::int64_t offset) {
  // Adding as unsigned wraps instead of overflowing a signed value: INT32_MAX + 1 gives INT32_MIN,
  // and an offset of -12 becomes 2^32 - 12, which subtracts 12 modulo 2^32.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) + static_cast<std::uint32_t>(offset));
}

}  // namespace

std::int32_t GallerySeed(std::int32_t base, int k) { return SeedPlus(base, 1 + k); }
std::int32_t NextGalleryBase(std::int32_t base) { return SeedPlus(base, kGalleryPictures); }
std::int32_t PreviousGalleryBase(std::int32_t base) { return SeedPlus(base, -kGalleryPictures); }

std::array<GalleryPicture, kGalleryPictures> SubmitGalleryPage(BuildWorker& worker, const PanelSettings& panel,
                                                               std::int32_t base,
                                                               const StandaloneLandscape::Sources& sources,
                                                               const std::function<void(int k)>& onDone) {
  std::array<GalleryPicture, kGalleryPictures> page;
  std::vector<BuildRequest> requests;
  for (int k = 0; k < kGalleryPictures; ++k) {
    GalleryPicture& picture = page[static_cast<std::size_t>(k)];
    picture.Seed = GallerySeed(base, k);
    // The page and the Finish closure share this picture, so the map the worker draws is visible
    // through the page.
    picture.Picture = std::make_shared<MapPicture>();
    PanelSettings settings = PreviewOf(panel);
    settings.Seed = picture.Seed;
    // OnDone stays empty when onDone is empty; otherwise it carries the picture's index k to
    // onDone.
    requests.push_back({.Settings = settings,
                        .Sources = sources,
                        .Finish =
                            [out = picture.Picture](StandaloneLandscape& built) {
                              *out = MakeMapPicture(built.Landscape, built.Library, kGalleryPictureSide);
                            },
                        .OnDone = onDone ? std::function<void()>([onDone, k] { onDone(k); }) : std::function<void()>()});
  }
  std::vector<std::shared_ptr<BuildJob>> jobs = worker.SubmitAll(std::move(requests));
  // Job k is stored with picture k, following the order in which the requests were built.
  for (int k = 0; k < kGalleryPictures; ++k) page[static_cast<std::size_t>(k)].Job = std::move(jobs[k]);
  return page;
}

}  // namespace app
