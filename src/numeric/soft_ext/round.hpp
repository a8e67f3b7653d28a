// Rounding to the extended format (round_pack) and the conversions between
// soft_ext and double.
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/double_bits.hpp"
#include "numeric/soft_ext/format.hpp"
#include "numeric/u128.hpp"

namespace numeric::soft {

// Round to nearest, ties to even: 1 to round kept up, else 0. extra is the
// part below the last kept bit, as a fraction of it times 2^64. Up when extra
// is above one half, or at it with kept odd: exactly when extra >
// 2^63 - (kept & 1). Without a branch, as which way a result rounds cannot
// be predicted.
constexpr std::uint64_t round_increment(std::uint64_t kept, std::uint64_t extra) {
  return extra > top_bit - (kept & 1);
}

// round_pack beyond the normal range, out of line: above it an overflow,
// below it the result is denormalized before it is rounded.
template <class Trap>
[[gnu::noinline, gnu::cold]] soft_ext round_pack_edge(bool sign, std::int32_t exp,
                                                      std::uint64_t sig, std::uint64_t extra,
                                                      Trap trap) {
  if (exp > 0) {
    trap(Fault::overflow);
    return {};
  }
  // Tiny: shift to the fixed exponent of the subnormals, 1 - bias.
  const u128 shifted =
      wide::shift_right_jam(wide::make(sig, extra), static_cast<std::uint32_t>(1 - exp));
  sig = wide::high(shifted);
  extra = wide::low(shifted);
  sig += round_increment(sig, extra);  // may carry into bit 63: the smallest normal
  return pack(sign, (sig & top_bit) != 0 ? 1 : 0, sig);
}

// The value (sig + extra / 2^64) * 2^(exp - bias - 63), sig with bit 63 set,
// rounded to the format. exp may lie outside the range.
template <class Trap>
constexpr soft_ext round_pack(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t extra,
                              Trap trap) {
  if (static_cast<std::uint32_t>(exp - 1) >= static_cast<std::uint32_t>(exp_max)) [[unlikely]] {
    return round_pack_edge(sign, exp, sig, extra, trap);
  }
  sig += round_increment(sig, extra);
  if (sig == 0) [[unlikely]] {  // carried out: the next binade
    sig = top_bit;
    if (++exp > exp_max) return round_pack_edge(sign, exp, sig, 0, trap);  // an overflow
  }
  return pack(sign, exp, sig);
}

// Whether an extended value of unbiased exponent e rounds to a normal double
// without leaving the range: e from -1022 to 1022. The top binade is left out
// too, as its rounding may overflow.
constexpr bool in_double_range(std::int32_t e) {
  return static_cast<std::uint32_t>(e + 1022) <= 2044;
}

// (sig + increment) 2^(e - 63), sig with bit 63 set, increment 0 or 1 and
// e in_double_range, rounded to double: 53 bits kept, 11 dropped, rounded
// up when the dropped bits + increment + 2^10 - 1 + (kept & 1) reach 2^11
// (as in round_increment). The increment is the rounding of a wider value
// to 64 bits: added to the dropped bits, it carries into the kept ones just
// as it would into sig (also past 2^64 - 1, to the next binade). A carry of
// the rounding runs on into the exponent field, as it should.
[[gnu::always_inline]] constexpr double round_normal_to_double(bool sign, std::int32_t e,
                                                               std::uint64_t sig,
                                                               std::uint64_t increment = 0) {
  const std::uint64_t kept = sig >> 11;
  const std::uint64_t up = ((sig & 0x7FF) + increment + 0x3FF + (kept & 1)) >> 11;
  const std::uint64_t bits = (static_cast<std::uint64_t>(e + 1022) << 52) + kept + up;
  return double_bits::double_of((static_cast<std::uint64_t>(sign) << 63) | bits);
}

// to_double for all but the results in_double_range.
template <class Trap>
[[gnu::noinline]] double to_double_edge(bool sign_a, std::int32_t exp_a, std::uint64_t sig_a,
                                        Trap trap) {
  const soft_ext a = pack(sign_a, exp_a, sig_a);  // handed in field by field, as in add_mags_edge
  const std::uint64_t sign = static_cast<std::uint64_t>(a.sign()) << 63;
  if (a.exp() == 0)
    return double_bits::double_of(sign);  // zero, or far below half the least double
  const std::int32_t e = a.exp() - bias;
  if (e > 1023) [[unlikely]] {
    trap(Fault::overflow);
    return 0.0;
  }
  // Keep 53 bits of a normal double, fewer of a subnormal one (down to 2^-1074).
  const std::uint32_t shift = e >= -1022 ? 11 : static_cast<std::uint32_t>(-1011 - e);
  if (shift > 64) return double_bits::double_of(sign);  // below half the least double
  const u128 shifted = wide::shift_right(wide::make(a.sig(), 0), shift);
  const std::uint64_t kept = wide::high(shifted);
  // The kept significand's integer bit adds one to the exponent field, and a
  // carry of the rounding runs on into it: both are wanted.
  const std::uint64_t bits = (e >= -1022 ? static_cast<std::uint64_t>(e + 1022) << 52 : 0) + kept +
                             round_increment(kept, wide::low(shifted));
  if (bits >= 0x7FF0000000000000) [[unlikely]] {
    trap(Fault::overflow);
    return 0.0;
  }
  return double_bits::double_of(sign | bits);
}

template <class Trap>
constexpr double to_double(soft_ext a, Trap trap) {
  const std::int32_t e = a.exp() - bias;
  if (!in_double_range(e)) [[unlikely]]
    return to_double_edge(a.sign(), a.exp(), a.sig(), trap);
  return round_normal_to_double(a.sign(), e, a.sig());
}

constexpr soft_ext from_uint(bool sign, std::uint64_t magnitude) {
  return from_scaled_integer(sign, magnitude, 0);
}

// The extended format's biased exponent of a normal double's.
constexpr std::int32_t extended_exp(std::uint32_t double_exp) {
  return static_cast<std::int32_t>(double_exp) - double_bits::bias + bias;
}

// from_double for zeros, subnormals, infinities and NaNs.
template <class Trap>
[[gnu::noinline]] soft_ext from_double_edge(double value, Trap trap) {
  const double_bits d(value);
  if (!d.is_finite()) [[unlikely]] {
    trap(Fault::invalid);
    return {};
  }
  if (d.biased_exponent() == 0) {
    const std::uint64_t frac = d.fraction();
    if (frac == 0) return pack(d.sign(), 0, 0);
    // A subnormal double frac * 2^-1074 is a normal extended number.
    const int shift = std::countl_zero(frac);
    return pack(d.sign(), bias + 63 - 1074 - shift, frac << shift);
  }
  return pack(d.sign(), extended_exp(d.biased_exponent()), d.sig64());
}

template <class Trap>
constexpr soft_ext from_double(double value, Trap trap) {
  const double_bits d(value);
  if (!d.is_normal()) [[unlikely]]
    return from_double_edge(value, trap);
  // A normal double: the same value with the integer bit written out.
  return pack(d.sign(), extended_exp(d.biased_exponent()), d.sig64());
}

}  // namespace numeric::soft
