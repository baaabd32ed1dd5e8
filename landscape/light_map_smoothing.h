#pragma once
// The in-place smoothing of the light map. Internal to the light-map step.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace landscape {

// True for a light value that is a number in 0 .. 2^100. A map of such values
// keeps them so through any number of passes.
inline bool IsOrdinaryLightValue(float v) { return v >= 0 && v <= 0x1p100f; }

// Smooths an n x n light map (texel (r, c), r the first index, at
// cells[r * n + c], as tMapOfSingle holds map[r][c]) passes times in place. In
// each pass, for c = 1 .. n - 2, then r = 1 .. n - 2, the texel becomes the
// NeighbourTable-weighted sum of itself and its eight neighbours (in table
// order, rounded to a single after each term as extended arithmetic rounds it)
// divided by 8.82845424975251, the texels before it already smoothed. The
// outer ring is left as it is. On the calling thread, in pass order,
// beginPass(p) is called before the yields of pass p, and yieldFor(k) with
// counts that add up to (n - 2)^2 per pass, so the caller can report progress
// and yield once per texel. ordinary (every value IsOrdinaryLightValue) allows
// fast arithmetic with the same results; without it every texel is computed
// term by term.
void SmoothLightMap(float* cells, int n, int passes, bool ordinary, const std::function<void(int)>& beginPass,
                    const std::function<void(std::int64_t)>& yieldFor);

}  // namespace landscape
