// The run's updates of a state's slot, x + k c rounded to double, reached
// from an estimate in double arithmetic (numeric/two_double.hpp) wherever
// the estimate settles the rounding; the chain of the format's operations
// as written for the rest. The estimates take the hardware's double
// arithmetic as it starts, rounding to nearest (the programs set it again
// when they arm their traps): under another rounding mode their exact sums
// and bounds would not hold.
#pragma once

#include <cmath>

#include "numeric/soft_ext/add.hpp"
#include "numeric/soft_ext/fused.hpp"
#include "numeric/soft_ext/mul_div_root.hpp"
#include "numeric/two_double.hpp"

namespace numeric::soft {

// Whether a step h is one the estimates take: 2^-1000 <= |h| <= 2^20, so
// that h/2 and h/6 are normal doubles (h/2 exact). With rates and slots up
// to 2^1000, nothing the estimates work out in double then overflows, so
// that they raise no trap where the run has armed the hardware's. Outside,
// the chain as written.
[[gnu::always_inline]] inline bool estimable_step(double h) {
  return two::magnitude_within(h, 0x1p-1000, 0x1p20);
}
[[gnu::always_inline]] inline bool estimable_value(double v) {
  return two::magnitude_within(v, 0.0, 0x1p1000);
}

// The chains as written, out of line: what the estimates leave to them is
// rare, and the estimates stay small enough to be laid out where they are
// called.
template <int Exp2, class Trap>
[[gnu::noinline, gnu::cold]] void store_sum_scaled_product_chain(double& slot, double k, double h,
                                                                 double x, Trap trap) {
  store_sum(slot, scaled_product<Exp2>(k, h, trap), x, trap);
}
template <class Trap>
[[gnu::noinline, gnu::cold]] void store_sum_weighted_chain(double& slot, double k1, double k2,
                                                           double k3, double k4, soft_ext sixth_h,
                                                           double x, Trap trap) {
  store_sum(slot, mul(weighted_sum(k1, k2, k3, k4, trap), sixth_h, trap), x, trap);
}

// x + k (2^Exp2 h), the product rounded to 64 bits, then the sum, then to
// double, into slot: store_sum(slot, scaled_product<Exp2>(k, h), x).
// The estimate x + p, with p the double product k (2^Exp2 h), is exact but
// for p's rounding, 2^-53 |p| at most (2^-1075 where p is subnormal); the
// chain's two roundings to 64 bits move its value by u (2 |k c| + |x|) at
// most, u = 2^-64. Where the sum of both cannot carry the estimate across a
// halfway point, the double nearest it is the chain's result; the rest, and
// operands beyond the estimable ranges (non-finite ones among them), go the
// chain's way.
template <int Exp2, class Trap>
[[gnu::always_inline]] inline void store_sum_scaled_product(double& slot, double k, double h,
                                                            double x, Trap trap) {
  static_assert(Exp2 == 0 || Exp2 == -1);
  if (estimable_step(h) && estimable_value(k) && estimable_value(x)) [[likely]] {
    const double p = k * (Exp2 == 0 ? h : 0.5 * h);
    const two::two_double estimate = two::exact_sum(x, p);
    // Its constants: tools/bounds.py, "scaled product".
    const double bound = std::fabs(p) * 0x1.01p-53 + std::fabs(x) * 0x1.004p-64 + 0x1p-1060;
    if (two::settles_rounding(estimate, bound)) [[likely]] {
      slot = estimate.hi;
      return;
    }
  }
  store_sum_scaled_product_chain<Exp2>(slot, k, h, x, trap);
}

// x + k (h / 2) into slot (numeric::store_sum_half_product): store_sum(slot,
// half_product(k, h), x).
template <class Trap>
[[gnu::always_inline]] inline void store_sum_half_product(double& slot, double k, double h,
                                                          double x, Trap trap) {
  store_sum_scaled_product<-1>(slot, k, h, x, trap);
}
// x + k h into slot (numeric::store_sum_product): store_sum(slot,
// product(k, h), x).
template <class Trap>
[[gnu::always_inline]] inline void store_sum_product(double& slot, double k, double h, double x,
                                                     Trap trap) {
  store_sum_scaled_product<0>(slot, k, h, x, trap);
}

// x + (k1 + 2 k2 + 2 k3 + k4) sixth_h, sixth_h = h / 6 rounded to 64 bits,
// into slot: store_sum(slot, mul(weighted_sum(k1, k2, k3, k4), sixth_h), x).
// With K = |k1| + 2 |k2| + 2 |k3| + |k4|, the estimate's weighted sum in
// double is off by 3 2^-53 K at most, and its product with h / 6 in double
// by 5.002 2^-53 K |h / 6| in all; the chain's weighted sum by 3 u K, its
// product by 5 u K |h / 6| in all, and its last sum by u more of the sum:
// the bound covers both, and the rounding is settled as in
// store_sum_scaled_product.
template <class Trap>
[[gnu::always_inline]] inline void store_sum_weighted(double& slot, double k1, double k2, double k3,
                                                      double k4, soft_ext sixth_h, double h,
                                                      double x, Trap trap) {
  if (estimable_step(h) && estimable_value(k1) && estimable_value(k2) && estimable_value(k3) &&
      estimable_value(k4) && estimable_value(x)) [[likely]] {
    const double sixth = h / 6;
    const double p = (((k1 + 2 * k2) + 2 * k3) + k4) * sixth;
    const two::two_double estimate = two::exact_sum(x, p);
    const double weight = (std::fabs(k1) + std::fabs(k4)) + 2 * (std::fabs(k2) + std::fabs(k3));
    // Its constants: tools/bounds.py, "weighted sum".
    const double bound =
        weight * std::fabs(sixth) * 0x1.42p-51 + std::fabs(x) * 0x1.004p-64 + 0x1p-1060;
    if (two::settles_rounding(estimate, bound)) [[likely]] {
      slot = estimate.hi;
      return;
    }
  }
  store_sum_weighted_chain(slot, k1, k2, k3, k4, sixth_h, x, trap);
}

}  // namespace numeric::soft
