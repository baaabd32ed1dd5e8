#pragma once
// Decoded JPEG pictures kept for the next build: the seven texture images are
// read at every build, and decoding them takes longer than a small build's
// own steps. A file is decoded again as soon as it is not the same file in the
// same state (FileIdentity: another inode, size, modification or change time).
//
// File times are coarse (the kernel stamps them from a clock that moves every
// few milliseconds, some file systems by the second), so a file rewritten just
// after it was read could keep the very times it was read with. A picture is
// therefore kept only when its file's last change lies more than a settle time
// before it was opened: any later write then stamps a change time later than
// the one kept. A file changed just before it was read is decoded at every
// read until it has settled.
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "landscape/input_file.h"
#include "platform/bitmap24.h"

namespace landscape {

// The most bytes of pixels the program's cache keeps; the pictures used
// longest ago go first, and a picture larger than this is not kept at all.
inline constexpr std::size_t kJpegCacheBytes = 64u << 20;
// How long before it is opened a file must have last changed for its picture
// to be kept: more than the coarsest file time stamps (two seconds).
inline constexpr std::chrono::seconds kJpegSettleTime{3};

class JpegCache {
 public:
  JpegCache(std::size_t mostBytes, std::chrono::nanoseconds settleTime)
      : mostBytes_(mostBytes), settleTime_(settleTime) {}

  // LoadJpegBitmap(fileName), shared: the file is opened (and refused) as
  // LoadJpegBitmap opens it, and a picture decoded earlier from the same file
  // in the same state is handed out again instead of being decoded; otherwise
  // the file is decoded and the picture kept if its file has settled. Throws
  // what LoadJpegBitmap throws; failures are not kept. Any thread may call it:
  // the cache is guarded by a mutex of its own, held while a file is decoded.
  std::shared_ptr<const platform::TBitmap24> Load(const std::string& fileName);

  // Forgets every picture kept (the pictures handed out stay valid).
  void Clear();

 private:
  struct Kept {
    FileIdentity File;
    std::shared_ptr<const platform::TBitmap24> Picture;
    std::size_t Bytes = 0;
  };

  const std::size_t mostBytes_;
  const std::chrono::nanoseconds settleTime_;
  std::mutex mutex_;
  std::list<Kept> kept_;  // the most recently used first
  std::size_t bytes_ = 0;
};

// The program's cache (kJpegCacheBytes, kJpegSettleTime), which the texture
// images of every build go through.
std::shared_ptr<const platform::TBitmap24> CachedJpegBitmap(const std::string& fileName);
void ClearJpegCache();

}  // namespace landscape
