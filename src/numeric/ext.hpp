// The extended type that carries every intermediate of the run's arithmetic:
// 64-bit significand, round to nearest with ties to even. A value becomes a
// double only through to_double, so every rounding of the program is visible
// at its call site.
#pragma once

#include <cmath>
#include <limits>

namespace numeric {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double is not the x87 extended format on this platform");

using ext = long double;

// Rounds an extended value to double: the only place where the run stores a
// double. An overflow here is a fault, reported before the value is used.
inline double to_double(ext value) {
#if defined(__x86_64__) || defined(__i386__)
  // The x87 holds an exception raised by a store until its next floating-point
  // instruction; fwait makes it surface here and not somewhere later.
  double stored;
  asm("fstpl %0\n\tfwait" : "=m"(stored) : "t"(value) : "st");
  return stored;
#else
  return static_cast<double>(value);
#endif
}

// Square root of a double, handed back unrounded (to 64 bits).
inline ext root(double value) { return std::sqrt(static_cast<ext>(value)); }

}  // namespace numeric
