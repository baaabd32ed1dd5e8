#pragma once
// The seed gallery's pages: the landscapes of the twelve seeds after a base
// seed, every other setting as on the panel, each built at the preview depth
// on the build worker and shown as its map picture.
#include <array>
#include <cstdint>
#include <memory>

#include "app/core/build_worker.h"
#include "app/core/map_picture.h"
#include "app/core/panel_controls.h"

namespace app {

inline constexpr int kGalleryColumns = 4;
inline constexpr int kGalleryRows = 3;
inline constexpr int kGalleryPictures = kGalleryColumns * kGalleryRows;
// Pixels along each side of a gallery picture.
inline constexpr int kGalleryPictureSide = 128;

// The seed of picture k (0 .. kGalleryPictures - 1) of the page after base:
// base + 1 + k. Seeds run through every 32-bit integer, so the pages wrap from
// the largest seed to the smallest and back.
std::int32_t GallerySeed(std::int32_t base, int k);
// The base of the page after, or before, the page after base.
std::int32_t NextGalleryBase(std::int32_t base);
std::int32_t PreviousGalleryBase(std::int32_t base);

// One picture of a page: once its job is done without failure, Picture holds
// the map picture (kGalleryPictureSide a side) of seed's landscape.
struct GalleryPicture {
  std::int32_t Seed = 0;
  std::shared_ptr<BuildJob> Job;
  std::shared_ptr<MapPicture> Picture;
};

// Submits the builds of the page after base to worker, in picture order,
// cancelling whatever it built before: panel's settings with each picture's
// seed at the preview depth, from sources. onDone(k) runs on the worker when
// picture k's job has ended (see BuildRequest::OnDone).
std::array<GalleryPicture, kGalleryPictures> SubmitGalleryPage(BuildWorker& worker, const PanelSettings& panel,
                                                               std::int32_t base,
                                                               const StandaloneLandscape::Sources& sources,
                                                               const std::function<void(int k)>& onDone);

}  // namespace app
