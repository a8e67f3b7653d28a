// The run's own operations on doubles, each the value of a short chain of
// the format's operations (a product, a sum, a cube, a weighted sum or a root
// of doubles, some rounded on to double), reached without converting the
// doubles. Each keeps the general chain, out of line, for what its fast path
// leaves.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/double_bits.hpp"
#include "numeric/soft_ext/add.hpp"
#include "numeric/soft_ext/mul_div_root.hpp"

namespace numeric::soft {

// scaled_product for zeros, subnormals, infinities and NaNs: the general
// way, a * b or a * (2^Exp2 * b).
template <int Exp2, class Trap>
[[gnu::noinline, gnu::cold]] soft_ext scaled_product_edge(double a, double b, Trap trap) {
  if constexpr (Exp2 == 0) {
    return mul(from_double(a, trap), from_double(b, trap), trap);
  } else {
    return mul(from_double(a, trap),
               mul(pack(false, bias + Exp2, top_bit), from_double(b, trap), trap), trap);
  }
}

// The product of two doubles, rounded once to the extended format: the
// value of mul(soft_ext(a), soft_ext(b)), reached sooner. Two normal doubles
// need no conversion, and their product (2^-2044 to 2^2048) lies well inside
// the extended range: only the rounding to 64 bits is left. With Exp2, a *
// (2^Exp2 * b), as in h/2 k: the rounded product with its exponent moved,
// for a power of two near 1 moves nothing out of the range.
template <int Exp2, class Trap>
[[gnu::always_inline]] inline soft_ext scaled_product(double a, double b, Trap trap) {
  static_assert(-64 <= Exp2 && Exp2 <= 64);
  const double_bits dA(a), dB(b);
  if (!dA.is_normal() || !dB.is_normal()) [[unlikely]]
    return scaled_product_edge<Exp2>(a, b, trap);
  // The significands as from_double makes them; each exponent as from_double
  // biases it, their sum as mul does: expA + expB - bias + 1.
  const std::int32_t exp =
      extended_exp(dA.biased_exponent()) + extended_exp(dB.biased_exponent()) - bias + 1 + Exp2;
  const rounded_product z = round_product_in_range(wide::product(dA.sig64(), dB.sig64()), exp);
  return pack(dA.sign() != dB.sign(), z.exp, z.sig);
}

// a * b of two doubles, rounded once: mul(soft_ext(a), soft_ext(b)).
template <class Trap>
[[gnu::always_inline]] inline soft_ext product(double a, double b, Trap trap) {
  return scaled_product<0>(a, b, trap);
}
// a * (b / 2) of two doubles, rounded once: mul(soft_ext(a), mul(0.5, soft_ext(b))).
template <class Trap>
[[gnu::always_inline]] inline soft_ext half_product(double a, double b, Trap trap) {
  return scaled_product<-1>(a, b, trap);
}

// The square of a sum rounded to double (numeric::squared_rounded_sum):
// product(to_double(a), to_double(a)). A value in_double_range rounds to a
// normal double, which is squared without product's checks; the rest goes
// the general way.
template <class Trap>
[[gnu::always_inline]] inline soft_ext squared_rounded_sum(soft_ext a, Trap trap) {
  const std::int32_t e = a.exp() - bias;
  if (!in_double_range(e)) [[unlikely]] {
    const double rounded = to_double(a, trap);
    return product(rounded, rounded, trap);
  }
  const double_bits d(round_normal_to_double(false, e, a.sig()));
  const std::int32_t exp = extended_exp(d.biased_exponent());
  const rounded_product z =
      round_product_in_range(wide::product(d.sig64(), d.sig64()), exp + exp - bias + 1);
  return pack(false, z.exp, z.sig);
}

// sum_of_doubles for what its fast path leaves: the general way, out of line.
template <bool TwiceB, class Trap>
[[gnu::noinline]] soft_ext sum_of_doubles_edge(double a, double b, Trap trap) {
  const soft_ext termA = from_double(a, trap), termB = from_double(b, trap);
  return add(termA, TwiceB ? mul(termB, soft_ext(2), trap) : termB, trap);
}

// a + b of two doubles, or a + 2 b (TwiceB), rounded once to the extended
// format: the value of add(soft_ext(a), soft_ext(b)) (or of
// add(soft_ext(a), mul(soft_ext(b), 2))), reached sooner. With both normal
// and their exponents (2 b's one above b's) at most 10 apart, the sum of the
// 53-bit significands, aligned at the smaller exponent, needs at most 64
// bits: it is exact, only to be normalized. The rest goes the general way.
template <bool TwiceB, class Trap>
[[gnu::always_inline]] inline soft_ext sum_of_doubles(double a, double b, Trap trap) {
  const double_bits dA(a), dB(b);
  // Zeros, subnormals, infinities and NaNs the general way.
  if (!dA.is_normal() || !dB.is_normal()) [[unlikely]]
    return sum_of_doubles_edge<TwiceB>(a, b, trap);
  // The term of the larger exponent first, picked without a branch.
  const std::uint32_t expA = dA.biased_exponent(), expB = dB.biased_exponent() + TwiceB;
  const bool swap = expA < expB;
  const std::uint32_t expHi = swap ? expB : expA, expLo = swap ? expA : expB;
  const std::uint32_t expDiff = expHi - expLo;
  if (expDiff > 10) [[unlikely]]
    return sum_of_doubles_edge<TwiceB>(a, b, trap);
  const double_bits dHi = swap ? dB : dA, dLo = swap ? dA : dB;
  // The terms as integers at the scale 2^(expLo - 1075): sigHi 2^expDiff
  // below 2^63, sigLo below 2^53.
  const std::uint64_t big = dHi.sig53() << expDiff, small = dLo.sig53();
  // With signs that differ, |hi| - |lo| is negative only for the same
  // exponent and a larger significand of lo: then the sign flips.
  const bool differ = dA.sign() != dB.sign();
  const bool flip = differ && big < small;
  const std::uint64_t sum = !differ ? big + small : flip ? small - big : big - small;
  return from_scaled_integer(dHi.sign() != flip, sum, static_cast<std::int32_t>(expLo) - 1075);
}

// a + b of two doubles, rounded once: add(soft_ext(a), soft_ext(b)).
template <class Trap>
[[gnu::always_inline]] inline soft_ext sum(double a, double b, Trap trap) {
  return sum_of_doubles<false>(a, b, trap);
}
// a + 2 b of two doubles, rounded once: add(soft_ext(a), mul(soft_ext(b), 2)).
template <class Trap>
[[gnu::always_inline]] inline soft_ext sum_twice(double a, double b, Trap trap) {
  return sum_of_doubles<true>(a, b, trap);
}

// weighted_sum for what its fast path leaves: the general way, out of line,
// each operation in the order of the expression.
template <class Trap>
[[gnu::noinline]] soft_ext weighted_sum_edge(double a, double b, double c, double d, Trap trap) {
  const soft_ext ab = sum_twice(a, b, trap);                                         // a + 2 b
  const soft_ext abc = add(ab, mul(from_double(c, trap), soft_ext(2), trap), trap);  // + 2 c
  return add(abc, from_double(d, trap), trap);                                       // + d
}

// ((a + 2 b) + 2 c) + d of four doubles, each sum rounded to the extended
// format, as in RK4's k1 + 2 k2 + 2 k3 + k4: reached in one sum. With all
// four normal and their exponent fields at most 6 apart (those of the terms
// a, 2 b, 2 c and d then at most 7 above the smallest field), every term is
// an integer below 2^60 at the scale of the smallest field, so every partial
// sum lies below 2^62 there and fits the 64-bit significand: none of the
// three roundings changes anything, and the exact sum of the terms is the
// result. A zero is +0 (x - x rounding to nearest). The rest goes the
// general way.
template <class Trap>
[[gnu::always_inline]] inline soft_ext weighted_sum(double a, double b, double c, double d,
                                                    Trap trap) {
  const double_bits dA(a), dB(b), dC(c), dD(d);
  // First the run's common case, four estimates of one derivative: one sign
  // and one exponent field e for all four (their bits above the fraction
  // alike). The sum is then (sigA + 2 sigB + 2 sigC + sigD) 2^(e - 1075),
  // from 6 2^52 to below 6 2^53: the fractions' sum and six integer bits.
  const std::uint64_t bitsA = dA.bits();
  if (((bitsA ^ dB.bits()) | (bitsA ^ dC.bits()) | (bitsA ^ dD.bits())) >> 52 == 0 &&
      dA.is_normal()) [[likely]] {
    const std::uint64_t sum =
        dA.fraction() + dD.fraction() + 2 * (dB.fraction() + dC.fraction()) + 6 * double_bits::unit;
    return from_scaled_integer(dA.sign(), sum,
                               static_cast<std::int32_t>(dA.biased_exponent()) - 1075);
  }
  const std::uint32_t rawA = dA.biased_exponent(), rawB = dB.biased_exponent(),
                      rawC = dC.biased_exponent(), rawD = dD.biased_exponent();
  const std::uint32_t expLo = std::min(std::min(rawA, rawB), std::min(rawC, rawD));
  const std::uint32_t expHi = std::max(std::max(rawA, rawB), std::max(rawC, rawD));
  // All four normal (the smallest field at least 1, the largest at most
  // 0x7FE) and at most 6 apart, in two comparisons; zeros, subnormals,
  // infinities and NaNs the general way.
  if (expHi - expLo > 6 || !double_bits::normal_exponent(expLo) ||
      !double_bits::normal_exponent(expHi)) [[unlikely]] {
    return weighted_sum_edge(a, b, c, d, trap);
  }
  // A term as a signed integer at the scale 2^(expLo - 1075), in two's
  // complement: |term| = sig 2^(exp - expLo) < 2^53 2^7, with 2 b and 2 c
  // one place higher.
  const auto term = [](double_bits t, std::uint32_t shift) {
    const std::uint64_t magnitude = t.sig53() << shift;
    const std::uint64_t negative = t.sign_mask();  // all ones for a negative term
    return (magnitude ^ negative) - negative;
  };
  const std::uint64_t sum = term(dA, rawA - expLo) + term(dB, rawB + 1 - expLo) +
                            term(dC, rawC + 1 - expLo) + term(dD, rawD - expLo);
  const bool negative = static_cast<std::int64_t>(sum) < 0;
  return from_scaled_integer(negative, negative ? 0 - sum : sum,
                             static_cast<std::int32_t>(expLo) - 1075);
}

// The cube of a nonzero value (-1)^sign sig 2^(exp - bias - 63), sig with
// bit 63 set, that of a double in the extended format: cubed past its checks.
[[gnu::always_inline]] inline soft_ext cube_of_normal(bool sign, std::int32_t exp,
                                                      std::uint64_t sig) {
  // Each exponent as in mul: expA + expB - bias + 1.
  const rounded_product square =
      round_product_in_range(wide::product(sig, sig), exp + exp - bias + 1);
  const rounded_product cube =
      round_product_in_range(wide::product(square.sig, sig), square.exp + exp - bias + 1);
  return pack(sign, cube.exp, cube.sig);
}

// value^3, as mul(product(value, value), soft_ext(value)) rounds it:
// the square rounded once, then its product with value. For any finite
// double both stay far inside the extended range (the cube of a nonzero one
// lies within 2^-3222 to 2^3072): no range checks, and nothing to call but
// the fault of a non-finite double. (The carries out of the roundings are
// kept as in mul, though no double reaches them: its square or cube would
// have to come within 2^-64 of a power of two.)
template <class Trap>
[[gnu::always_inline]] inline soft_ext cubed(double value, Trap trap) {
  const double_bits d(value);
  if (!d.is_finite()) [[unlikely]] {
    trap(Fault::invalid);
    return {};
  }
  const bool sign = d.sign();
  std::uint64_t sig = d.sig64();
  std::int32_t exp = extended_exp(d.biased_exponent());
  if (d.biased_exponent() == 0)
      [[unlikely]] {  // a zero, or a subnormal double: normal in the extended format
    const std::uint64_t frac = d.fraction() << 11;
    if (frac == 0) return pack(sign, 0, 0);
    const int shift = std::countl_zero(frac);
    sig = frac << shift;
    exp = extended_exp(1) - shift;
  }
  return cube_of_normal(sign, exp, sig);
}

// root for what its fast path leaves: the general way, out of line.
template <class Trap>
[[gnu::noinline, gnu::cold]] soft_ext root_edge(double value, Trap trap) {
  return sqrt(from_double(value, trap), trap);
}

// Where both roots of a double start: the radicand as sqrt makes it and the
// hardware's root of the double, which is the estimate (53 bits, and it
// tells the binade).
struct double_root {
  std::int32_t exp;     // the root's unbiased exponent
  u128 rad;             // the significand with an even power of two outside, times 2^64
  double estimate;      // the hardware's root of the double
  std::uint64_t guess;  // its significand as 64 bits of root
};

// The start of the roots of value; false for what takes the general way:
// negatives, zeros, subnormals, infinities and NaNs, and a double root
// rounded up into the next binade (never when rounding to nearest, but the
// hardware may be set to round otherwise).
[[gnu::always_inline]] inline bool start_double_root(double value, double_root& z) {
  const double_bits d(value);
  if (!d.is_positive_normal()) [[unlikely]]
    return false;
  const std::int32_t e = static_cast<std::int32_t>(d.biased_exponent()) - double_bits::bias;
  z.estimate = std::sqrt(value);
  const double_bits r(z.estimate);
  if (static_cast<std::int32_t>(r.sign_and_exponent()) - double_bits::bias != (e >> 1)) [[unlikely]]
    return false;
  z.exp = e >> 1;
  // As in sqrt: a value sig 2^(e - 63) is rad 2^(e - 127) for odd e, rad
  // 2^(e - 126) for even e. The significand's low 11 bits are zero, so that
  // shifting by 63 is shifting the high word right by one, with nothing lost.
  z.rad = wide::make(d.sig64() >> ((e & 1) == 0), 0);
  z.guess = r.sig64();
  return true;
}

// The root of z.rad rounded to 64 bits, from its estimate. The root s is
// guess + u with |u| <= 2^11 (2^10 when the hardware rounds to nearest), so
// |rad - guess^2| < 2^76. One Newton step, guess + (rad - guess^2) / (2
// guess) = s + u^2 / (2 guess), overshoots s by 2^-42 at most.
[[gnu::always_inline]] inline std::uint64_t settle_double_root(const double_root& z) {
  const auto miss = static_cast<std::int64_t>(wide::low(
      wide::shift_right_arithmetic(wide::sub(z.rad, wide::product(z.guess, z.guess)), 14)));
  // The estimate's 53-bit significand as a number, from 2^52 to 2^53.
  const double sig53 = double_bits::double_of(double_bits(z.estimate).fraction() |
                                              (std::uint64_t{double_bits::bias + 52} << 52));
  // The correction (rad - guess^2) / 2^14 * 4 / sig53, in double to within
  // 2^-38, raised by 2^11 to keep it positive and by 1/2 + 2^-20: truncated,
  // it gives round(s) or round(s) + 1, never less.
  const double raised = static_cast<double>(miss) * (4.0 / sig53) + (0x1p11 + 0.5 + 0x1p-20);
  const std::uint64_t root =
      z.guess - 0x800 + static_cast<std::uint64_t>(static_cast<std::int64_t>(raised));
  // One too many exactly when rad - root^2 <= -root (see settle_root), without
  // a branch: which it is cannot be predicted. rad + root stays below 2^128.
  return root - !wide::less(wide::product(root, root), wide::add(z.rad, wide::widen(root)));
}

// The square root of a double, rounded once to the extended format: the
// value of sqrt(soft_ext(value)), reached sooner: the hardware's estimate,
// one Newton step, and the exact remainder to settle the rounding.
template <class Trap>
[[gnu::always_inline]] inline soft_ext root(double value, Trap trap) {
  double_root z;
  if (!start_double_root(value, z)) [[unlikely]]
    return root_edge(value, trap);
  return pack(false, bias + z.exp, settle_double_root(z));
}

// The square root of a double rounded to the extended format and then to
// double, into slot: slot = to_double(root(value)), reached sooner
// (store_root_of_normal, false with slot untouched for what it leaves to
// the general way: then store_root goes that way).
// The hardware's root r of the double is the answer whenever the extended
// root does not round to one of r's halfway points, and the remainder tells
// which: with rad, guess and u = sqrt(rad) - guess as in settle_double_root,
// |u| <= 2^11, so |rad - guess^2| = |u| (sqrt(rad) + guess) is at least
// (2^11 - 1)(guess - 2^10) when |u| >= 2^10 - 1/2. Below that bound the root
// rounded to 64 bits lies within 2^10 - 1 of guess, half a place of r less
// one, and rounds back to r. The rest (about one root in 2^11, and what
// start_double_root leaves to the general way) goes the long way.
//
// In 64 bits: guess is R 2^11 (R the estimate's 53-bit significand) and the
// high word H of rad has its 10 low bits clear, so rad - guess^2 is 2^22 M
// with M = H 2^42 - R^2, an integer with |M| <= 2 R + 1 < 2^54 (|u| <= 2^11):
// M is exact modulo 2^64. The bound, 2^12 |M| < (2^11 - 1)(2 R - 1), is
// taken as |M| <= B with B = R - ceil((R + 2^10) / 2^11), which it holds
// (2^11 B <= 2047 R - 2^10).
template <class Trap>
[[gnu::always_inline]] inline bool store_root_of_normal(double& slot, double value, Trap trap) {
  double_root z;
  if (!start_double_root(value, z)) [[unlikely]]
    return false;
  // (rad - guess^2) / 2^22 = u (sqrt(rad) + guess) / 2^22, exact.
  const std::uint64_t R = z.guess >> 11;
  const std::uint64_t M = (wide::high(z.rad) << 42) - R * R;  // two's complement
  const std::uint64_t B = R - ((R + 0x400 + 0x7FF) >> 11);
  if (M + B > 2 * B) [[unlikely]] {  // near a halfway point of r's (|M| > B): both roundings
    slot = to_double(pack(false, bias + z.exp, settle_double_root(z)), trap);
    return true;
  }
  slot = z.estimate;
  return true;
}

template <class Trap>
[[gnu::always_inline]] inline void store_root(double& slot, double value, Trap trap) {
  if (!store_root_of_normal(slot, value, trap)) [[unlikely]]
    slot = to_double(root_edge(value, trap), trap);
}

// The cube of the root of a double rounded to the extended format and then
// to double: cubed(to_double(root(value))). The root of a positive normal
// double is one too (from 2^-511 to 2^512), so that its cube needs none of
// cubed's checks; the rest goes the general way.
template <class Trap>
[[gnu::always_inline]] inline soft_ext cube_of_rounded_root(double value, Trap trap) {
  double root;
  if (!store_root_of_normal(root, value, trap)) [[unlikely]] {
    return cubed(to_double(root_edge(value, trap), trap), trap);
  }
  const double_bits d(root);
  return cube_of_normal(false, extended_exp(d.biased_exponent()), d.sig64());
}

}  // namespace numeric::soft
