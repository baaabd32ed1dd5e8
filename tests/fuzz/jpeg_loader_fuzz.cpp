// libFuzzer target for the JPEG loader: any input must either decode or fail
// with std::runtime_error; crashes, leaks, hangs and sanitizer reports are
// findings. Seed it with tests/data/jpeg, e.g.
//   jpeg_loader_fuzz -max_len=4096 corpus_copy/ tests/data/jpeg/
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "landscape/jpeg_loader.h"

namespace {
// Large headers are cheap to forge; small images keep each run fast.
constexpr int kFuzzMaxSide = 1024;
// A fixed memory allowance, more than the largest such image needs, so that
// no run reads the system's memory files.
constexpr std::uint64_t kFuzzMemoryAllowance = 1'000'000'000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto bitmap = landscape::LoadJpegBitmapFromMemory(data, size, "fuzz input", kFuzzMaxSide, kFuzzMemoryAllowance);
    if (bitmap->Width() <= 0 || bitmap->Height() <= 0 || bitmap->Width() > kFuzzMaxSide ||
        bitmap->Height() > kFuzzMaxSide) {
      __builtin_trap();
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
