#pragma once
// The landscape forms its intermediate results at extended precision (a 64-bit
// mantissa, the x87 format) and rounds them to singles when it stores them.
// Every height and texel depends on that: a compiler whose long double is the
// plain double, or a 128-bit quad, would build other landscapes from the same
// parameters.
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the landscape needs long double with a 64-bit mantissa (x87 extended precision)");
