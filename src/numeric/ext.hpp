// The extended type that carries every intermediate of the run's arithmetic:
// 64-bit significand, round to nearest with ties to even. A value becomes a
// double only through store (or to_double, which is built on it), so every
// rounding of the program is visible at its call site.
//
// Where long double is the x87 extended format the hardware does the work;
// everywhere else (and on x86 when SELVORIN_SOFT_EXT is defined) soft_ext
// does the same arithmetic to the bit in software.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "numeric/soft_ext.hpp"

namespace numeric {

inline constexpr bool long_double_is_x87 = std::numeric_limits<long double>::digits == 64 &&
                                           std::numeric_limits<long double>::max_exponent == 16384;

#if defined(SELVORIN_SOFT_EXT) && SELVORIN_SOFT_EXT
inline constexpr bool soft_ext_forced = true;
#else
inline constexpr bool soft_ext_forced = false;
#endif

using ext = std::conditional_t<long_double_is_x87 && !soft_ext_forced, long double, soft_ext>;

// Whether ext is the hardware's long double (the x87) or soft_ext: the few
// places whose fastest form differs between the two ask this.
inline constexpr bool ext_is_hardware = std::is_same_v<ext, long double>;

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

// a + b and a - b rounded to double into slot: store(slot, a + b) and
// store(slot, a - b). soft_ext rounds the sum twice in one go, to the
// extended format and then to double, without making the extended value.
inline void store_sum(double& slot, long double a, long double b) { store(slot, a + b); }
inline void store_difference(double& slot, long double a, long double b) { store(slot, a - b); }
[[gnu::always_inline]] inline void store_sum(double& slot, soft_ext a, soft_ext b) {
  slot = soft::sum_to_double(a, b, soft::die_on_fault{});
}
[[gnu::always_inline]] inline void store_difference(double& slot, soft_ext a, soft_ext b) {
  slot = soft::difference_to_double(a, b, soft::die_on_fault{});
}

// The value rounded to double, for a double argument or variable.
inline double to_double(long double value) {
  double rounded;
  store(rounded, value);
  return rounded;
}

// Square root of a double in the extended type T, long double or soft_ext.
template <class T>
[[gnu::always_inline]] inline T root_in(double value) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::sqrt_of_double(value, soft::die_on_fault{});
  } else {
    return std::sqrt(static_cast<T>(value));
  }
}

// Square root of a double in the extended type T, rounded to double:
// to_double(sqrt(T(value))).
template <class T>
[[gnu::always_inline]] inline double rounded_root_in(double value) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::root_to_double(value, soft::die_on_fault{});
  } else {
    return to_double(root_in<T>(value));
  }
}

// a * b of two doubles in the extended type T, long double or soft_ext:
// T(a) * b.
template <class T>
[[gnu::always_inline]] inline T product_in(double a, double b) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::mul_doubles(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(a) * b;
  }
}

// a * (b / 2) of two doubles in the extended type T: T(a) * (T(0.5) * b).
template <class T>
[[gnu::always_inline]] inline T half_product_in(double a, double b) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::mul_doubles<-1>(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(a) * (static_cast<T>(0.5) * b);
  }
}

// value^3 of a double in the extended type T: (T(value) * value) * value.
template <class T>
[[gnu::always_inline]] inline T cube_in(double value) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::cube_of_double(value, soft::die_on_fault{});
  } else {
    return (static_cast<T>(value) * value) * value;
  }
}

// a + b and a + 2 b of two doubles in the extended type T, long double or
// soft_ext: T(a) + b and T(a) + T(b) * 2.
template <class T>
[[gnu::always_inline]] inline T sum_in(double a, double b) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::sum_of_doubles<false>(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(a) + b;
  }
}
template <class T>
[[gnu::always_inline]] inline T sum_twice_in(double a, double b) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::sum_of_doubles<true>(a, b, soft::die_on_fault{});
  } else {
    return static_cast<T>(a) + static_cast<T>(b) * 2;
  }
}

// ((a + 2 b) + 2 c) + d of four doubles in the extended type T, each sum
// rounded: ((T(a) + T(b) * 2) + T(c) * 2) + d.
template <class T>
[[gnu::always_inline]] inline T weighted_sum_in(double a, double b, double c, double d) {
  if constexpr (std::is_same_v<T, soft_ext>) {
    return soft::weighted_sum_of_doubles(a, b, c, d, soft::die_on_fault{});
  } else {
    return ((static_cast<T>(a) + static_cast<T>(b) * 2) + static_cast<T>(c) * 2) + d;
  }
}

// a * b of two doubles, handed back unrounded (to 64 bits).
[[gnu::always_inline]] inline ext product(double a, double b) { return product_in<ext>(a, b); }

// a * (b / 2) of two doubles, handed back unrounded (to 64 bits).
[[gnu::always_inline]] inline ext half_product(double a, double b) {
  return half_product_in<ext>(a, b);
}

// value^3 of a double, handed back unrounded (to 64 bits).
[[gnu::always_inline]] inline ext cubed(double value) { return cube_in<ext>(value); }

// a + b and a + 2 b of two doubles, handed back unrounded (to 64 bits). A
// difference a - b is sum(a, -b), the same to the bit (signed zeros too).
[[gnu::always_inline]] inline ext sum(double a, double b) { return sum_in<ext>(a, b); }
[[gnu::always_inline]] inline ext sum_twice(double a, double b) { return sum_twice_in<ext>(a, b); }

// k1 + 2 k2 + 2 k3 + k4 of four doubles, summed left to right, each sum
// rounded to 64 bits.
[[gnu::always_inline]] inline ext weighted_sum(double k1, double k2, double k3, double k4) {
  return weighted_sum_in<ext>(k1, k2, k3, k4);
}

// Square root of a double, handed back unrounded (to 64 bits).
[[gnu::always_inline]] inline ext root(double value) { return root_in<ext>(value); }

// Square root of a double, rounded to 64 bits and then to double:
// to_double(root(value)). soft_ext takes the hardware's root of the double
// where the two roundings agree with it, as they nearly always do.
[[gnu::always_inline]] inline double rounded_root(double value) {
  return rounded_root_in<ext>(value);
}

}  // namespace numeric
