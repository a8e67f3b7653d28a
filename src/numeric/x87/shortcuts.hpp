// Shortcuts for the hardware extended type: two of the run's roundings to
// double reached through the double arithmetic of the SSE unit, which is
// quicker than the x87 and its round trip through memory, wherever a check
// shows the result to be the same double. Each check looks at the bits of
// doubles only, in integer arithmetic: it cannot fault, and it stays off the
// path that the arithmetic waits on.
#pragma once

#include <cstdint>

#include "numeric/double_bits.hpp"

namespace numeric::x87 {

// Whether the sum of the doubles a and b is exact in the extended format, so
// that rounding it to 64 bits and then to double rounds it once, as the
// double addition a + b does. It is when the exponent fields differ by 10 at
// most: the sum's lowest bit is that of the smaller exponent's significand,
// its top bit at most 53 + 10 + 1 (a carry) places higher, 64 bits in all.
// A subnormal has the place of its lowest bit from exponent field 1, which
// only helps. Infinities and NaNs are left to the x87.
constexpr bool sum_is_exact(double a, double b) {
  const std::uint32_t ea = double_bits(a).biased_exponent(), eb = double_bits(b).biased_exponent();
  return ea - eb + 10 <= 20 && ea < double_bits::max_field && eb < double_bits::max_field;
}

// Whether root, the double nearest to the square root of value (the SSE
// root, rounding to nearest), is also the x87's root of value rounded to 64
// bits and then to double. In units u of root's last place, root = R u (R of
// 53 bits) and the exact root is (R + d) u, |d| <= 1/2; the remainder M =
// value / u^2 - R^2 = 2 R d + d^2 is an integer. The 64-bit root, a multiple
// of u / 2^11, rounds on to R unless it is a halfway point R +- u/2, which
// it is only for |d| > 1/2 - 2^-12; and |M| < (1 - 2^-11) (R - 1/2) keeps
// |d| below that on either side (2 R |d| -+ d^2 reach (1 - 2^-11) R - 1/4 +
// 2^-12 - 2^-24 there at the least). In integers, the bound soft_ext's
// store_root takes: 2^11 |M| + 2^10 <= 2047 R, or |M| <= B with B = R -
// ceil((R + 2^10) / 2^11). As |M| <= R + 1/4 < 2^54, M is the low 64 bits
// of value / u^2 - R^2 read as signed.
//
// Zeros, subnormals, negatives, infinities and NaNs are left to the x87.
// Rounding to nearest, root's exponent is half value's, rounded down, so
// that value / u^2 = V 2^(52 + k) with V value's 53-bit significand and k
// value's exponent modulo 2; modulo 2^64 that is value's bits shifted by as
// much: the exponent field and the leading bit drop out.
constexpr bool root_is_exact(double value, double root) {
  const double_bits v(value);
  if (!v.is_positive_normal()) return false;
  const std::uint32_t k = ~v.biased_exponent() & 1;  // (field - 1023) mod 2
  const std::uint64_t R = double_bits(root).sig53();
  const std::uint64_t M = (v.bits() << (52 + k)) - R * R;  // two's complement, modulo 2^64
  const std::uint64_t B = R - ((R + 0x400 + 0x7FF) >> 11);
  return M + B <= 2 * B;  // -B <= M <= B
}

}  // namespace numeric::x87
