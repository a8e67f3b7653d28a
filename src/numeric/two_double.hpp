// Values held as the unevaluated sum of two doubles, hi + lo, for estimates
// some 2^-100 close with the hardware's double arithmetic, and the test
// that tells when such an estimate settles a rounding to double.
//
// soft_ext's fast paths estimate a chain of the run's operations this way:
// the chain's roundings to 64 bits move its value by a bound they know, and
// where the estimate lies further than that bound from every halfway point
// between doubles, the chain rounds to the double nearest the estimate. Where
// the test cannot tell, they take the chain as written.
//
// Round to nearest throughout; every operand and result well inside the
// double's normal range (callers guard it, by the bits alone), so that no sum
// or product overflows and no exact error term underflows. Where the run has
// armed the hardware's traps, an estimate must raise none of its flags: no
// overflow, and no NaN in a comparison.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "numeric/bit_cast.hpp"

namespace numeric::two {

// Whether low <= |v| <= high, for constants 0 <= low <= high, by the bits
// alone: a comparison of doubles would raise the invalid-operation flag for
// a NaN. False for a NaN, and for an infinity unless high is one.
constexpr bool magnitude_within(double v, double low, double high) {
  const std::uint64_t magnitude = bit_cast<std::uint64_t>(v) << 1 >> 1;
  const std::uint64_t least = bit_cast<std::uint64_t>(low), most = bit_cast<std::uint64_t>(high);
  return magnitude - least <= most - least;
}

struct two_double {
  double hi;  // the value rounded to double, or near it
  double lo;  // what hi leaves, small beside it
};

// a + b exactly: the rounded sum and its error (Knuth's two-sum, no
// condition on the order of a and b).
[[gnu::always_inline]] inline two_double exact_sum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  const double a_part = sum - b_part;
  return {sum, (a - a_part) + (b - b_part)};
}

// a * b exactly: the rounded product and its error, by one fused
// multiply-add where the hardware has it, else by Dekker's product of the
// factors split into halves of 26 bits (exact for |a|, |b| below 2^995).
[[gnu::always_inline]] inline two_double exact_product(double a, double b) {
  const double product = a * b;
#if defined(__FP_FAST_FMA)
  return {product, std::fma(a, b, -product)};
#else
  const auto split = [](double v, double& high, double& low) {
    const double scaled = v * (0x1p27 + 1);  // 2^27 + 1
    high = scaled - (scaled - v);
    low = v - high;
  };
  double aHigh, aLow, bHigh, bLow;
  split(a, aHigh, aLow);
  split(b, bHigh, bLow);
  // Each partial product is exact; the sum of the first two is too.
  return {product, ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow};
#endif
}

// a * b for a two_double a: within 2^-104 of the product.
[[gnu::always_inline]] inline two_double times(two_double a, double b) {
  two_double p = exact_product(a.hi, b);
  p.lo += a.lo * b;
  return p;
}

// a * b of two two_doubles: within 2^-102 of the product.
[[gnu::always_inline]] inline two_double times(two_double a, two_double b) {
  two_double p = exact_product(a.hi, b.hi);
  p.lo += a.lo * b.hi + a.hi * b.lo;
  return p;
}

// v^3 of a double: within 2^-103 of it.
[[gnu::always_inline]] inline two_double cube(double v) { return times(exact_product(v, v), v); }

// n / d: the quotient of the high parts, and the rest of the quotient from
// its exact remainder n.hi - q d.hi and the low parts; within 2^-100 of n / d.
[[gnu::always_inline]] inline two_double over(two_double n, two_double d) {
  const double q = n.hi / d.hi;
  const two_double qd = exact_product(q, d.hi);
  // n.hi - q d.hi, exact: the remainder of a rounded quotient is a double,
  // and n.hi - qd.hi is exact too, the two within a factor 2 of each other.
  const double remainder = (n.hi - qd.hi) - qd.lo;
  return {q, (remainder + n.lo - q * d.lo) / d.hi};
}

// n / d for a double n.
[[gnu::always_inline]] inline two_double over(double n, two_double d) { return over({n, 0.0}, d); }

// a - b - c: within 2^-100 of the sum of the magnitudes, however the terms
// cancel; normalized, |lo| at most half a unit in the last place of hi.
[[gnu::always_inline]] inline two_double difference(two_double a, two_double b, two_double c) {
  const two_double ab = exact_sum(a.hi, -b.hi);
  const two_double abc = exact_sum(ab.hi, -c.hi);
  return exact_sum(abc.hi, abc.lo + ((ab.lo + (a.lo - b.lo)) - c.lo));
}

// Whether every value within `bound` of w (normalized, as difference leaves
// it; w.lo and bound finite) rounds to w.hi: |w.lo| + bound below half the
// gap between w.hi and its neighbour toward zero, the smaller of its two
// gaps. False for a w.hi that is zero, subnormal, infinite or NaN, told by
// its bits before any arithmetic.
[[gnu::always_inline]] inline bool settles_rounding(two_double w, double bound) {
  if (!magnitude_within(w.hi, 0x1p-1021, DBL_MAX)) return false;
  const std::uint64_t magnitude = bit_cast<std::uint64_t>(w.hi) << 1 >> 1;
  const double above = bit_cast<double>(magnitude);
  const double toward_zero = bit_cast<double>(magnitude - 1);
  const double half_gap = (above - toward_zero) * 0.5;  // exact
  return std::fabs(w.lo) + bound < half_gap;
}

}  // namespace numeric::two
