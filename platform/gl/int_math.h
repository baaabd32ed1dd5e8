#pragma once
// Whole-number helpers of the terrain drawing: grid cells and tiles are found
// by flooring, which C++ division does not do for negative numbers.

namespace platform::gl {

// a / b rounded toward minus infinity.
inline long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// a - FloorDiv(a, b) * b: in 0 ... b - 1 for a positive b, whatever the sign of a.
inline long long FloorMod(long long a, long long b) { return a - FloorDiv(a, b) * b; }

// The exponent of a power of two (0 for anything below 2).
inline int Log2(int powerOfTwo) {
  int l = 0;
  while ((1 << (l + 1)) <= powerOfTwo) ++l;
  return l;
}

}  // namespace platform::gl
