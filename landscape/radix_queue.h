#pragma once
// A monotone priority queue of 64-bit keys (a radix heap): each key taken out
// is the smallest one in the queue, and no key put in may be smaller than the
// last one taken out. The depression filling's flood only ever raises its
// level, and this queue serves it several times faster than a binary heap.
#include <bit>
#include <cstdint>
#include <vector>

namespace landscape {

class RadixQueue {
 public:
  bool Empty() const { return size_ == 0; }

  // key must not be below the last key popped.
  void Push(std::uint64_t key) {
    buckets_[BucketOf(key)].push_back(key);
    ++size_;
  }

  // Removes and returns the smallest key; the queue must not be empty.
  std::uint64_t Pop() {
    if (buckets_[0].empty()) {
      int i = 1;
      while (buckets_[i].empty()) ++i;
      // The bucket's smallest key becomes the reference; its keys all move to
      // lower buckets, at least that one to bucket 0.
      std::uint64_t smallest = buckets_[i][0];
      for (const std::uint64_t k : buckets_[i]) smallest = k < smallest ? k : smallest;
      last_ = smallest;
      for (const std::uint64_t k : buckets_[i]) buckets_[BucketOf(k)].push_back(k);
      buckets_[i].clear();
    }
    const std::uint64_t key = buckets_[0].back();
    buckets_[0].pop_back();
    --size_;
    return key;
  }

 private:
  // Bucket 0 holds keys equal to the last popped; bucket b the keys whose
  // highest bit differing from it is bit b - 1.
  int BucketOf(std::uint64_t key) const { return key == last_ ? 0 : 64 - std::countl_zero(key ^ last_); }

  std::vector<std::uint64_t> buckets_[65];
  std::uint64_t last_ = 0;
  std::size_t size_ = 0;
};

}  // namespace landscape
