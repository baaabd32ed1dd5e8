#pragma once
// Refuses work that the machine cannot hold, before it is attempted: a build
// whose maps and textures would need more than the memory still available
// fails at once with a message, instead of being killed by the system while its
// pages are touched or failing hours later in its last step.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace landscape {

// What decides how much memory a build takes.
struct BuildMemoryShape {
  int Depth = 7;          // the map has 2^Depth cells a side
  int TextureScale = 4;   // texels per map cell along each side (the landscape's TextureScale)
  bool LandCover = true;  // tile textures are made
  bool View = false;      // a 3D view will show the landscape: its ground grid and textures count too
  bool Drainage = false;  // river erosion or rivers: the flow routing's working memory and the drainage areas
  bool SlopeLimit = false;  // the slope limit's working memory
};

// The most memory, in bytes, a build of that shape holds at one time: the
// height, normal and light maps and the tile textures while the textures are
// made (the light map is made at its full size even without lighting or land
// cover), and, with a view, the heights, tile textures, their graphics copies
// with mipmaps, the view's far field and its ground grid afterwards; plus a
// little for the texture images and working buffers. With Drainage, the
// routing of the flow over every point during the shaping (while the memory
// of the later steps is readied) and the drainage areas kept to the end; with
// SlopeLimit, the slope limit's working memory then. What the process holds
// already is not included. Saturates at the largest std::uint64_t.
std::uint64_t EstimateBuildPeakBytes(const BuildMemoryShape& build);

// What a finished landscape of that shape holds while it lasts: the heights
// and tile textures and, with a view, what the view adds (as in
// EstimateBuildPeakBytes). Saturates at the largest std::uint64_t.
std::uint64_t EstimateLandscapeHeldBytes(const BuildMemoryShape& build);

// The failure of EnsureBuildFits.
class NotEnoughMemoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Not enough memory for a landscape of depth N": how a build that does not
// fit is reported, alone when the system refused an allocation.
std::string NotEnoughMemoryMessage(int depth);

// Throws NotEnoughMemoryError with "Not enough memory for a landscape of depth
// N: about X GB needed, Y GB available" when EstimateBuildPeakBytes(build)
// exceeds availableBytes. GB are 10^9 bytes; both numbers have one decimal
// (whole gigabytes from 100 GB on), the need rounded up and the available
// amount rounded down, so the need never reads as less than what is there.
void EnsureBuildFits(const BuildMemoryShape& build, std::uint64_t availableBytes);

// Where a build that replaces a landscape finds its memory.
enum class BuildRoom {
  BesideTheReplaced,       // it fits while the landscape it replaces is still held
  OnlyInPlaceOfTheReplaced,  // it fits only once that landscape is freed
};

// EnsureBuildFits for a build that replaces a landscape of shape replaced (none
// when null): the memory that landscape holds counts as available, so a build
// is refused only when it cannot fit even in its place; says whether it also
// fits beside it.
BuildRoom EnsureReplacementFits(const BuildMemoryShape& build, const BuildMemoryShape* replaced,
                                std::uint64_t availableBytes);

// What limits the memory this process may still take, each in bytes; the
// largest std::uint64_t where nothing limits.
struct MemoryLimits {
  std::uint64_t Available = UINT64_MAX;  // MemAvailable of /proc/meminfo (or the physical memory)
  std::uint64_t AddressSpaceLimit = UINT64_MAX, AddressSpaceUsed = 0;  // RLIMIT_AS (ulimit -v), VmSize
  std::uint64_t DataLimit = UINT64_MAX, DataUsed = 0;                  // RLIMIT_DATA (ulimit -d), VmData
  std::uint64_t CgroupHeadroom = UINT64_MAX;  // the tightest cgroup's limit less its use
};

// The smallest of the limits' headrooms: what is available, and what each
// limit leaves above its use (0 when the use is over the limit).
std::uint64_t SmallestHeadroom(const MemoryLimits& limits);

// The headroom a cgroup's memory files leave: limitText (memory.max, or
// cgroup v1's memory.limit_in_bytes: a number of bytes, or "max") less
// usageText (memory.current, memory.usage_in_bytes). The largest
// std::uint64_t when the limit is "max" or either cannot be read.
std::uint64_t CgroupHeadroomOf(const std::string& limitText, const std::string& usageText);

// The limits of this process now: /proc/meminfo, its resource limits and
// /proc/self/status, and every memory cgroup it lies in, up to the root
// (cgroup v2's memory.max, or v1's memory controller).
MemoryLimits CurrentMemoryLimits();

// The memory this process can still take now: SmallestHeadroom of
// CurrentMemoryLimits(), so that a ulimit or a container's limit counts as
// much as the machine's free memory.
std::uint64_t AvailableMemoryBytes();

// Throws std::bad_alloc when count x elementSize bytes overflow or exceed
// AvailableMemoryBytes(). The last guard of each map; EnsureBuildFits is the
// check of the whole build that comes first.
void EnsureAllocatable(std::size_t count, std::size_t elementSize);

}  // namespace landscape
