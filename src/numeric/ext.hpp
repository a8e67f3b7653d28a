// The extended type that carries every intermediate of the run's arithmetic:
// 64-bit significand, round to nearest with ties to even. A value becomes a
// double only through store (or to_double, which is built on it), so every
// rounding of the program is visible at its call site.
//
// Where long double is the x87 extended format the hardware does the work;
// everywhere else (and on x86 when SELVORIN_SOFT_EXT is defined) soft_ext
// does the same arithmetic to the bit in software.
//
// The run's recurring patterns are operations of their own here, named for
// what they compute, over either type T (numeric::ext unless named): the x87
// computes each as written beside it, but for two roundings to double that
// it reaches through the SSE unit where that gives the same double
// (numeric/x87/shortcuts.hpp); soft_ext reaches the same bits by a shorter
// way. The physics calls these and never asks which type it has.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "numeric/soft_ext.hpp"
#include "numeric/x87/shortcuts.hpp"

// Whether long double is the x87 extended format, for the preprocessor: where
// it is, code over the extended type is also built over the hardware's type.
#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
#define SELVORIN_HAVE_X87 1
#else
#define SELVORIN_HAVE_X87 0
#endif

namespace numeric {

inline constexpr bool long_double_is_x87 = std::numeric_limits<long double>::digits == 64 &&
                                           std::numeric_limits<long double>::max_exponent == 16384;
static_assert(long_double_is_x87 == (SELVORIN_HAVE_X87 != 0));

#if defined(SELVORIN_SOFT_EXT) && SELVORIN_SOFT_EXT
inline constexpr bool soft_ext_forced = true;
#else
inline constexpr bool soft_ext_forced = false;
#endif

using ext = std::conditional_t<long_double_is_x87 && !soft_ext_forced, long double, soft_ext>;

template <class T>
inline constexpr bool is_soft = std::is_same_v<T, soft_ext>;

// Whether a value the run never reads (the trial times) is better left out
// where a test shows that working it out could not fault: soft_ext's
// multiply and add cost more than the test; the x87's cost less, and off the
// step's critical path.
template <class T>
inline constexpr bool skips_unread_values = is_soft<T>;

// Whether a chain of the run's operations is better estimated first in two
// doubles (numeric/two_double.hpp), the chain as written only where the
// estimate cannot settle the rounding: soft_ext's operations cost many times
// the hardware's double ones; the x87's cost the same.
template <class T>
inline constexpr bool estimates_first = is_soft<T>;

// Rounds a hardware extended value to double and stores it in slot: the one
// place where the run makes a double. An overflow here is a fault, reported
// before the slot is used. Storing straight into the slot, not into a
// temporary that is copied, keeps one memory round trip off the run's
// critical path.
inline void store(double& slot, long double value) {
#if defined(__x86_64__) || defined(__i386__)
  // The x87 holds an exception raised by a store until its next floating-point
  // instruction; fwait makes it surface here and not somewhere later.
  asm("fstpl %0\n\tfwait" : "=m"(slot) : "t"(value) : "st");
#else
  slot = static_cast<double>(value);
#endif
}

// The same rounding for soft_ext, which finds its own faults.
inline void store(double& slot, soft_ext value) { slot = to_double(value); }

// The value rounded to double, for a double argument or variable.
inline double to_double(long double value) {
  double rounded;
  store(rounded, value);
  return rounded;
}

// a + b and a - b rounded to double into slot: store(slot, a + b) and
// store(slot, a - b). soft_ext rounds twice in one go, to the extended
// format and then to double, without making the extended value.
inline void store_sum(double& slot, long double a, long double b) { store(slot, a + b); }
inline void store_sum(double& slot, long double a, double b) { store(slot, a + b); }
inline void store_difference(double& slot, long double a, long double b) { store(slot, a - b); }
[[gnu::always_inline]] inline void store_sum(double& slot, soft_ext a, soft_ext b) {
  soft::store_sum(slot, a, b, soft::die_on_fault{});
}
[[gnu::always_inline]] inline void store_sum(double& slot, soft_ext a, double b) {
  soft::store_sum(slot, a, b, soft::die_on_fault{});
}
[[gnu::always_inline]] inline void store_difference(double& slot, soft_ext a, soft_ext b) {
  soft::store_difference(slot, a, b, soft::die_on_fault{});
}

// a + b of two squares (of doubles, or of values rounded to double), rounded
// to double into slot: store_sum(slot, a, b), both +0 or positive.
inline void store_sum_of_squares(double& slot, long double a, long double b) { store(slot, a + b); }
[[gnu::always_inline]] inline void store_sum_of_squares(double& slot, soft_ext a, soft_ext b) {
  soft::store_sum_of_squares(slot, a, b, soft::die_on_fault{});
}

// a * b of two doubles, unrounded (to 64 bits): T(a) * b.
template <class T = ext>
[[gnu::always_inline]] inline T product(double a, double b) {
  if constexpr (is_soft<T>) {
    return soft::product(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(a) * b;
  }
}

// a * (b / 2) of two doubles, unrounded: T(a) * (T(0.5) * b).
template <class T = ext>
[[gnu::always_inline]] inline T half_product(double a, double b) {
  if constexpr (is_soft<T>) {
    return soft::half_product(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(a) * (static_cast<T>(0.5) * b);
  }
}

// value^3 of a double, the square rounded to 64 bits, then the cube:
// (T(value) * value) * value.
template <class T = ext>
[[gnu::always_inline]] inline T cubed(double value) {
  if constexpr (is_soft<T>) {
    return soft::cubed(value, soft::die_on_fault{});
  } else {
    return (static_cast<T>(value) * value) * value;
  }
}

// a + b of two doubles, unrounded: T(a) + b. A difference a - b is
// sum(a, -b), the same to the bit (signed zeros too).
template <class T = ext>
[[gnu::always_inline]] inline T sum(double a, double b) {
  if constexpr (is_soft<T>) {
    return soft::sum(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(a) + b;
  }
}

// sum, the sum a + b of two doubles (sum<T>(a, b)), rounded to double:
// to_double(sum). The x87 takes the double sum a + b instead wherever the
// extended sum is exact (x87::sum_is_exact): the same double, without the
// round trip through memory.
template <class T>
[[gnu::always_inline]] inline double rounded_sum(const T& sum, double a, double b) {
  if constexpr (std::is_same_v<T, long double> && long_double_is_x87) {
    if (x87::sum_is_exact(a, b)) [[likely]]
      return a + b;
  }
  return to_double(sum);
}

// The square of rounded_sum, unrounded: product(rounded_sum(sum, a, b),
// rounded_sum(sum, a, b)). soft_ext squares the double it has just made
// without checking it.
template <class T>
[[gnu::always_inline]] inline T squared_rounded_sum(const T& sum, double a, double b) {
  if constexpr (is_soft<T>) {
    return soft::squared_rounded_sum(sum, soft::die_on_fault{});
  } else {
    const double rounded = rounded_sum(sum, a, b);
    return product<T>(rounded, rounded);
  }
}

// a + 2 b of two doubles, unrounded: T(b) * 2 + a.
template <class T = ext>
[[gnu::always_inline]] inline T sum_twice(double a, double b) {
  if constexpr (is_soft<T>) {
    return soft::sum_twice(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(b) * 2 + a;
  }
}

// k1 + 2 k2 + 2 k3 + k4 of four doubles, summed left to right, each sum
// rounded to 64 bits: ((T(k1) + T(k2) * 2) + T(k3) * 2) + k4.
template <class T = ext>
[[gnu::always_inline]] inline T weighted_sum(double k1, double k2, double k3, double k4) {
  if constexpr (is_soft<T>) {
    return soft::weighted_sum(k1, k2, k3, k4, soft::die_on_fault{});
  } else {
    return ((static_cast<T>(k1) + static_cast<T>(k2) * 2) + static_cast<T>(k3) * 2) + k4;
  }
}

// x + k (h / 2) of doubles, the product and the sum rounded to 64 bits, into
// slot: store_sum(slot, half_product<T>(k, h), x), as a stage of the run
// moves a slot. soft_ext settles it from an estimate in double wherever it
// can (soft_ext/estimated.hpp).
template <class T = ext>
[[gnu::always_inline]] inline void store_sum_half_product(double& slot, double k, double h,
                                                          double x) {
  if constexpr (is_soft<T>) {
    soft::store_sum_half_product(slot, k, h, x, soft::die_on_fault{});
  } else {
    store_sum(slot, half_product<T>(k, h), x);
  }
}

// x + k h of doubles, the same way: store_sum(slot, product<T>(k, h), x).
template <class T = ext>
[[gnu::always_inline]] inline void store_sum_product(double& slot, double k, double h, double x) {
  if constexpr (is_soft<T>) {
    soft::store_sum_product(slot, k, h, x, soft::die_on_fault{});
  } else {
    store_sum(slot, product<T>(k, h), x);
  }
}

// x + (k1 + 2 k2 + 2 k3 + k4) sixth_h with sixth_h = T(h) / 6, into slot:
// store_sum(slot, weighted_sum<T>(k1, k2, k3, k4) * sixth_h, x), as the
// step's last stage moves a slot.
template <class T = ext>
[[gnu::always_inline]] inline void store_sum_weighted(double& slot, double k1, double k2, double k3,
                                                      double k4, const T& sixth_h, double h,
                                                      double x) {
  if constexpr (is_soft<T>) {
    soft::store_sum_weighted(slot, k1, k2, k3, k4, sixth_h, h, x, soft::die_on_fault{});
  } else {
    store_sum(slot, weighted_sum<T>(k1, k2, k3, k4) * sixth_h, x);
  }
}

// The square root of a double, unrounded: sqrt(T(value)).
template <class T = ext>
[[gnu::always_inline]] inline T root(double value) {
  if constexpr (is_soft<T>) {
    return soft::root(value, soft::die_on_fault{});
  } else {
    return std::sqrt(static_cast<T>(value));
  }
}

// The square root of a double, rounded to 64 bits and then to double, into
// slot: store(slot, root(value)). Both types take the hardware's root of
// the double where the exact remainder shows the two roundings give it
// back, as they nearly always do (x87::root_is_exact on the x87).
template <class T = ext>
[[gnu::always_inline]] inline void store_root(double& slot, double value) {
  if constexpr (is_soft<T>) {
    soft::store_root(slot, value, soft::die_on_fault{});
  } else {
    if constexpr (std::is_same_v<T, long double> && long_double_is_x87) {
      const double hardware_root = std::sqrt(value);
      if (x87::root_is_exact(value, hardware_root)) [[likely]] {
        slot = hardware_root;
        return;
      }
    }
    store(slot, root<T>(value));
  }
}

// The same, handed back: to_double(root(value)).
template <class T = ext>
[[gnu::always_inline]] inline double rounded_root(double value) {
  double rounded;
  store_root<T>(rounded, value);
  return rounded;
}

// The cube of the root of a double rounded to 64 bits and then to double:
// cubed(rounded_root(value)), as the distances of the equations of motion
// are cubed. soft_ext cubes the root it has just made without checking it.
template <class T = ext>
[[gnu::always_inline]] inline T cube_of_rounded_root(double value) {
  if constexpr (is_soft<T>) {
    return soft::cube_of_rounded_root(value, soft::die_on_fault{});
  } else {
    return cubed<T>(rounded_root<T>(value));
  }
}

}  // namespace numeric
