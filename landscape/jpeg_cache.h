#pragma once
// Decoded JPEG pictures kept for the next build: the seven texture images are
// read at every build, and decoding them takes longer than a small build's
// own steps. A file is decoded again as soon as it is not the same file in the
// same state (FileIdentity: another inode, size, modification or change time).
#include <cstddef>
#include <memory>
#include <string>

#include "platform/bitmap24.h"

namespace landscape {

// The most bytes of pixels the cache keeps; the pictures used longest ago go
// first, and a picture larger than this is not kept at all.
inline constexpr std::size_t kJpegCacheBytes = 64u << 20;

// LoadJpegBitmap(fileName), shared: the file is opened (and refused) as
// LoadJpegBitmap opens it, and a picture decoded earlier from the same file in
// the same state is handed out again instead of being decoded; otherwise the
// file is decoded and the picture kept. Throws what LoadJpegBitmap throws;
// failures are not kept. Any thread may call it: the cache is guarded by a
// mutex of its own, held while a file is decoded.
std::shared_ptr<const platform::TBitmap24> CachedJpegBitmap(const std::string& fileName);

// Forgets every picture kept (the pictures handed out stay valid).
void ClearJpegCache();

}  // namespace landscape
