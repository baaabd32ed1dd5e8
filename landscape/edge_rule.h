#pragma once
// The landscape's edge rule for whole map coordinates, as a plain value that
// fast loops can apply without going through PointHeight.

namespace landscape {

// Brings any whole coordinate into the map: modulo MapSize on a cyclic map
// (which agrees with WrapPoint wherever that is defined, and also brings
// coordinates below -MapSize into the map), clamping to 0 .. MapSize otherwise.
class EdgeRule {
 public:
  EdgeRule(int mapSize, bool cyclic)
      : size_(mapSize), cyclic_(cyclic), mask_(mapSize > 0 && (mapSize & (mapSize - 1)) == 0 ? mapSize - 1 : -1) {}
  int operator()(int c) const {
    if (!cyclic_) return c < 0 ? 0 : (c > size_ ? size_ : c);
    if (mask_ >= 0) return c & mask_;
    const int r = c % size_;
    return r < 0 ? r + size_ : r;
  }

 private:
  int size_;
  bool cyclic_;
  int mask_;
};

}  // namespace landscape
