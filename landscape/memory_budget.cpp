#include "landscape/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/far_field_size.h"
#include "platform/vector_geometry.h"

namespace landscape {
namespace {

// Bytes per map point and per texel of what a build holds.
constexpr long double kHeightBytes = sizeof(float);
constexpr long double kNormalBytes = sizeof(platform::TVector4f);
constexpr long double kLightBytes = sizeof(float);
constexpr long double kTileTexelBytes = 3;   // 24-bit tile bitmaps, handed to the materials without a copy
// The view's graphics textures are RGBA8 with a full mipmap chain (a third more).
constexpr long double kViewTexelBytes = 4.0L * 4.0L / 3.0L;
// The view's ground per map point: the gathered 16-bit grid (2), its graphics
// buffer (2), the tile cache's 16-bit tiles of 33 x 33 points for each 32 x 32
// (2.2) and the level-of-detail extremes (0.2), rounded up.
constexpr long double kViewPointBytes = 7;
// The view's far field: its graphics texture with mipmaps, and its 24-bit
// picture while that is handed over.
constexpr long double kFarFieldTexelBytes = kViewTexelBytes + 3;
// The flow routing per map point at its fullest (flow_routing.h): a copy of
// the heights and the outlets (5 bytes), then the larger of the filling (the
// points by height with the sort's keys, both twice, and its marks: 17) and
// the routing (receivers, directions, donors, order with the helper's part,
// areas, and a core's walk of one tree as large as the map: 35); rounded up.
// The slope limit per map point: its two surfaces, the zones' points and
// marks, and a zone as large as the map's half-ranges at extended precision.
constexpr long double kSlopeLimitBytes = 29;
constexpr long double kFlowRoutingBytes = 48;
// The drainage areas a build keeps.
constexpr long double kDrainageAreaBytes = sizeof(std::uint32_t);
// The seven texture images (512 x 512 each as shipped) and the buffers of the
// texture painting.
constexpr long double kWorkingBytes = 32.0L * 1024 * 1024;

constexpr std::uint64_t kBytesPerGB = 1000000000;

std::uint64_t Saturated(long double bytes) {
  constexpr long double kMost = 18446744073709551615.0L;  // 2^64 - 1, exact in extended precision
  if (!(bytes < kMost)) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(std::ceil(bytes));
}

// X of "about X GB": gigabytes with one decimal, whole ones from 100 GB on,
// rounded up or down.
std::string Gigabytes(std::uint64_t bytes, bool roundUp) {
  const bool whole = bytes >= 100 * kBytesPerGB;
  const std::uint64_t unit = whole ? kBytesPerGB : kBytesPerGB / 10;
  const std::uint64_t steps = bytes / unit + (roundUp && bytes % unit != 0 ? 1 : 0);
  return whole ? std::to_string(steps) : std::to_string(steps / 10) + "." + std::to_string(steps % 10);
}

// The whole of a small text file, empty when it cannot be read.
std::string SmallFile(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    char buffer[4096];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    text.assign(buffer, n);
    std::fclose(f);
  }
  return text;
}

// MemAvailable from /proc/meminfo, or the physical memory when that cannot be
// read.
std::uint64_t MemAvailableBytes() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        std::fclose(f);
        return static_cast<std::uint64_t>(kb) * 1024u;
      }
    }
    std::fclose(f);
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  return std::numeric_limits<std::uint64_t>::max();
}

// A "Key: N kB" line of /proc/self/status, in kilobytes; 0 when missing.
std::uint64_t StatusKilobytes(const char* key) {
  std::uint64_t kilobytes = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::strncmp(line, key, keyLength) == 0 && std::sscanf(line + keyLength, " %llu", &kb) == 1) {
        kilobytes = kb;
        break;
      }
    }
    std::fclose(f);
  }
  return kilobytes;
}

// The tightest headroom of the memory cgroups this process lies in, from its
// own up to the root of each hierarchy that is mounted: cgroup v2's
// memory.max and memory.current ("0::/path"), or v1's memory controller
// ("N:memory:/path"). Inside a container the path may name folders its view
// lacks; those are skipped.
std::uint64_t CgroupsHeadroom() {
  std::uint64_t tightest = std::numeric_limits<std::uint64_t>::max();
  const std::string cgroups = SmallFile("/proc/self/cgroup");
  std::size_t start = 0;
  while (start < cgroups.size()) {
    std::size_t end = cgroups.find('\n', start);
    if (end == std::string::npos) end = cgroups.size();
    const std::string line = cgroups.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    std::string mount, limitFile, usageFile;
    if (line.compare(0, 2, "0:") == 0 && controllers.empty()) {
      mount = "/sys/fs/cgroup";
      limitFile = "memory.max";
      usageFile = "memory.current";
    } else if (controllers == "memory" || controllers.find("memory,") == 0 ||
               controllers.find(",memory") != std::string::npos) {
      mount = "/sys/fs/cgroup/memory";
      limitFile = "memory.limit_in_bytes";
      usageFile = "memory.usage_in_bytes";
    } else {
      continue;
    }
    for (;;) {
      const std::string folder = mount + (path == "/" ? "" : path) + "/";
      tightest = std::min(tightest, CgroupHeadroomOf(SmallFile(folder + limitFile), SmallFile(folder + usageFile)));
      if (path.empty() || path == "/") break;
      const std::size_t slash = path.find_last_of('/');
      path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
  }
  return tightest;
}

}  // namespace

namespace {

// The counts a build's memory follows from.
struct BuildCounts {
  long double Cells, Points, LightTexels, TileTexels;
};

BuildCounts CountsOf(const BuildMemoryShape& build) {
  const long double cells = std::ldexp(1.0L, std::clamp(build.Depth, 0, 62));
  const long double scale = std::max(build.TextureScale, 1);
  const long double points = (cells + 1) * (cells + 1);
  return {cells, points, points * scale * scale, cells * cells * scale * scale};
}

long double TileBytes(const BuildMemoryShape& build, const BuildCounts& n) {
  return build.LandCover ? n.TileTexels * kTileTexelBytes : 0;
}

// After the build the normal and light maps are gone; the heights stay with
// every tile texture, and a view shows them.
long double HeldBytes(const BuildMemoryShape& build, const BuildCounts& n) {
  const long double kept =
      n.Points * (kHeightBytes + (build.Drainage ? kDrainageAreaBytes : 0)) + TileBytes(build, n);
  if (!build.View) return kept;
  const long double farFieldSide =
      std::min(n.Cells * platform::kFarFieldMostTexelsPerStep, static_cast<long double>(platform::kFarFieldMostSide));
  return kept + n.Points * kViewPointBytes + (build.LandCover ? n.TileTexels * kViewTexelBytes : 0) +
         farFieldSide * farFieldSide * kFarFieldTexelBytes;
}

std::uint64_t SaturatedSum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::uint64_t EstimateBuildPeakBytes(const BuildMemoryShape& build) {
  const BuildCounts n = CountsOf(build);
  // Every step runs with the height and normal maps; the light map follows, and
  // stays while the tile textures are made.
  const long double maps = n.Points * (kHeightBytes + kNormalBytes) + n.LightTexels * kLightBytes;
  // The landforms run after the heights are made, while the memory of the
  // later maps is readied, one after the other, each with its working memory;
  // the drainage areas stay to the end.
  const long double working =
      std::max(build.Drainage ? kFlowRoutingBytes : 0.0L, build.SlopeLimit ? kSlopeLimitBytes : 0.0L);
  const long double landforms = n.Points * (working + (build.Drainage ? kDrainageAreaBytes : 0));
  const long double building = maps + TileBytes(build, n) + landforms;
  return Saturated(std::max(building, HeldBytes(build, n)) + kWorkingBytes);
}

std::uint64_t EstimateLandscapeHeldBytes(const BuildMemoryShape& build) {
  return Saturated(HeldBytes(build, CountsOf(build)));
}

BuildRoom EnsureReplacementFits(const BuildMemoryShape& build, const BuildMemoryShape* replaced,
                                std::uint64_t availableBytes) {
  const std::uint64_t freed = replaced ? EstimateLandscapeHeldBytes(*replaced) : 0;
  EnsureBuildFits(build, SaturatedSum(availableBytes, freed));
  return EstimateBuildPeakBytes(build) <= availableBytes ? BuildRoom::BesideTheReplaced
                                                         : BuildRoom::OnlyInPlaceOfTheReplaced;
}

std::string NotEnoughMemoryMessage(int depth) {
  return "Not enough memory for a landscape of depth " + std::to_string(depth);
}

void EnsureBuildFits(const BuildMemoryShape& build, std::uint64_t availableBytes) {
  const std::uint64_t needed = EstimateBuildPeakBytes(build);
  if (needed <= availableBytes) return;
  throw NotEnoughMemoryError(NotEnoughMemoryMessage(build.Depth) + ": about " + Gigabytes(needed, true) +
                             " GB needed, " + Gigabytes(availableBytes, false) + " GB available");
}

std::uint64_t SmallestHeadroom(const MemoryLimits& limits) {
  const auto headroom = [](std::uint64_t limit, std::uint64_t used) { return limit > used ? limit - used : 0; };
  return std::min({limits.Available, headroom(limits.AddressSpaceLimit, limits.AddressSpaceUsed),
                   headroom(limits.DataLimit, limits.DataUsed), limits.CgroupHeadroom});
}

std::uint64_t CgroupHeadroomOf(const std::string& limitText, const std::string& usageText) {
  constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  unsigned long long limit = 0, usage = 0;
  if (std::sscanf(limitText.c_str(), "%llu", &limit) != 1 || std::sscanf(usageText.c_str(), "%llu", &usage) != 1)
    return kNone;
  return limit > usage ? limit - usage : 0;
}

MemoryLimits CurrentMemoryLimits() {
  MemoryLimits limits;
  limits.Available = MemAvailableBytes();
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    limits.AddressSpaceLimit = limit.rlim_cur;
    limits.AddressSpaceUsed = StatusKilobytes("VmSize:") * 1024u;
  }
  if (::getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    limits.DataLimit = limit.rlim_cur;
    limits.DataUsed = StatusKilobytes("VmData:") * 1024u;
  }
  limits.CgroupHeadroom = CgroupsHeadroom();
  return limits;
}

std::uint64_t AvailableMemoryBytes() { return SmallestHeadroom(CurrentMemoryLimits()); }

void EnsureAllocatable(std::size_t count, std::size_t elementSize) {
  if (elementSize != 0 && count > std::numeric_limits<std::size_t>::max() / elementSize) throw std::bad_alloc();
  const std::size_t bytes = count * elementSize;
  // Small maps never need the check (and must not pay for reading /proc).
  if (bytes < (std::size_t{64} << 20)) return;
  if (bytes > AvailableMemoryBytes()) throw std::bad_alloc();
}

}  // namespace landscape
