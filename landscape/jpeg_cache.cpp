#include "landscape/jpeg_cache.h"

#include <time.h>

#include <algorithm>
#include <utility>

#include "landscape/jpeg_loader.h"

namespace landscape {
namespace {

// The wall clock the file times are stamped from, in nanoseconds.
std::int64_t WallClockNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t ChangedNs(const FileIdentity& file) {
  return file.ChangedSeconds * 1'000'000'000 + file.ChangedNanoseconds;
}

JpegCache& ProgramCache() {
  static JpegCache cache(kJpegCacheBytes, kJpegSettleTime);
  return cache;
}

}  // namespace

std::shared_ptr<const platform::TBitmap24> JpegCache::Load(const std::string& fileName) {
  // Read before the file is opened, so that a write after the opening stamps
  // a change time of at least this, less one tick of the file clock.
  const std::int64_t openedNs = WallClockNs();
  InputFile input(fileName);
  const std::lock_guard lock(mutex_);
  if (input.Opened()) {
    const auto hit =
        std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.File == input.Identity(); });
    if (hit != kept_.end()) {
      kept_.splice(kept_.begin(), kept_, hit);
      return hit->Picture;
    }
  }
  const FileIdentity file = input.Identity();
  std::shared_ptr<const platform::TBitmap24> picture = LoadJpegBitmap(input, fileName);
  const std::size_t bytes = picture->Bytes().size();
  const bool settled = ChangedNs(file) < openedNs - settleTime_.count();
  if (!settled || bytes > mostBytes_) return picture;
  while (!kept_.empty() && bytes_ + bytes > mostBytes_) {
    bytes_ -= kept_.back().Bytes;
    kept_.pop_back();
  }
  kept_.push_front({file, picture, bytes});
  bytes_ += bytes;
  return picture;
}

void JpegCache::Clear() {
  const std::lock_guard lock(mutex_);
  kept_.clear();
  bytes_ = 0;
}

std::shared_ptr<const platform::TBitmap24> CachedJpegBitmap(const std::string& fileName) {
  return ProgramCache().Load(fileName);
}

void ClearJpegCache() { ProgramCache().Clear(); }

}  // namespace landscape
