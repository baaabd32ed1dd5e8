#pragma once
// The export's large working buffers (a mesh, its glTF buffer, encoded
// pictures). The first touch of each fresh 4 KB page costs a fault, and on a
// virtual machine that fault costs more than filling the page: for the tens of
// megabytes of a mesh, most of the time goes into faults. Memory reserved here
// is backed by 2 MB pages where the system allows it, which fault 512 times
// less often.
#include <cstddef>
#include <vector>

#include "platform/large_block.h"

namespace exporting {

// Reserves room for count elements in the empty or small v, backed by large
// pages where possible (see above). Throws std::bad_alloc as reserve does.
template <typename T>
void ReserveLarge(std::vector<T>& v, std::size_t count) {
  if (count <= v.capacity()) return;
  std::vector<T> larger;
  larger.reserve(count);
  platform::AdviseHugePages(larger.data(), count * sizeof(T));
  larger.assign(v.begin(), v.end());
  v.swap(larger);
}

}  // namespace exporting
