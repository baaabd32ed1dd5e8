#include "landscape/jpeg_cache.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <utility>

#include "landscape/input_file.h"
#include "landscape/jpeg_loader.h"

namespace landscape {
namespace {

struct Kept {
  FileIdentity File;
  std::shared_ptr<const platform::TBitmap24> Picture;
  std::size_t Bytes = 0;
};

struct Cache {
  std::mutex mutex;
  std::list<Kept> kept;  // the most recently used first
  std::size_t bytes = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const platform::TBitmap24> CachedJpegBitmap(const std::string& fileName) {
  InputFile input(fileName);
  Cache& c = TheCache();
  const std::lock_guard lock(c.mutex);
  if (input.Opened()) {
    const auto hit = std::find_if(c.kept.begin(), c.kept.end(),
                                  [&](const Kept& k) { return k.File == input.Identity(); });
    if (hit != c.kept.end()) {
      c.kept.splice(c.kept.begin(), c.kept, hit);
      return hit->Picture;
    }
  }
  const FileIdentity file = input.Identity();
  std::shared_ptr<const platform::TBitmap24> picture = LoadJpegBitmap(input, fileName);
  const std::size_t bytes = picture->Bytes().size();
  if (bytes > kJpegCacheBytes) return picture;
  while (!c.kept.empty() && c.bytes + bytes > kJpegCacheBytes) {
    c.bytes -= c.kept.back().Bytes;
    c.kept.pop_back();
  }
  c.kept.push_front({file, picture, bytes});
  c.bytes += bytes;
  return picture;
}

void ClearJpegCache() {
  Cache& c = TheCache();
  const std::lock_guard lock(c.mutex);
  c.kept.clear();
  c.bytes = 0;
}

}  // namespace landscape
