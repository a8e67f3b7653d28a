// The operands of the cases: significand patterns, the exponent table, and
// bit patterns made from fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "case.hpp"

namespace numeric::cases {

constexpr std::uint64_t top = std::uint64_t{1} << 63;
constexpr std::uint64_t ones = ~std::uint64_t{0};

// Significands of normal numbers (bit 63 set): the integer bit alone, plus
// one, all ones, all ones less one, walking ones and walking zeros; with
// `wide`, also runs of ones from either end.
inline std::vector<std::uint64_t> sig_patterns(bool wide) {
  std::vector<std::uint64_t> p = {top, top | 1, ones, ones - 1};
  for (int k = 0; k < 63; ++k) p.push_back(top | (std::uint64_t{1} << k));
  for (int k = 0; k < 63; ++k) p.push_back(ones & ~(std::uint64_t{1} << k));
  if (wide) {
    for (int k = 1; k < 63; ++k) p.push_back(top | ((std::uint64_t{1} << k) - 1));
    for (int k = 1; k < 63; ++k) p.push_back(ones << k);
  }
  return p;
}

// Biased exponents of extended operands (bias 0x3FFF), each chosen for what
// its sums, products and quotients with the others reach.
inline const std::vector<std::int32_t>& exp_table() {
  static const std::vector<std::int32_t> table = {
      0,     // zero and the subnormals
      1,     // the least normals, 2^-16382
      2,     // a binade above: differences and quotients that fall into the subnormals
      3,     // two above
      0x3F,  // 2^-16320: 63 to 65 binades above the subnormals, sums with one at the
      0x40,  //   edge of the 64-bit window
      0x41,
      0x1FFE,  // about half the bias: products of two land at the least normals and
      0x1FFF,  //   below, quotients by the 0x5FFF ones too
      0x2000, 0x2001,
      0x3BCC,  // 2^-1075: half the least subnormal double, rounding to 0 or up
      0x3BCD,  // 2^-1074: the least subnormal double
      0x3BCE,  // 2^-1073
      0x3C00,  // 2^-1023: the subnormal doubles' top binade
      0x3C01,  // 2^-1022: the least normal double
      0x3C02,  // 2^-1021
      0x3FBE,  // 2^-65, 2^-64, 2^-63: sums with 1 whose smaller term falls just below,
      0x3FBF,  //   at or above the last place of the 64-bit significand
      0x3FC0,
      0x3FFD,  // 1/4
      0x3FFE,  // 1/2
      0x3FFF,  // 1
      0x4000,  // 2
      0x4001,  // 4
      0x403E,  // 2^63, 2^64, 2^65: 1 falls just above, at or below their last place
      0x403F, 0x4040,
      0x43FE,  // 2^1023: the largest double's binade
      0x43FF,  // 2^1024: just past the largest double, an overflow on rounding to it
      0x4400,  // 2^1025
      0x5FFE,  // about 1.5 times the bias: products of two land at the largest
      0x5FFF,  //   exponents and past them
      0x6000,
      0x7FBE,  // 64 binades below the top: sums with the largest at the edge of the
      0x7FBF,  //   window
      0x7FFC,  // the top binades: sums and products that overflow
      0x7FFD,
      0x7FFE,  // the largest finite numbers
  };
  return table;
}

// A canonical pattern from a sign, a biased exponent and a significand
// pattern: at exponent 0 the integer bit is dropped (a subnormal, or zero).
inline bits80 make(bool sign, std::int32_t exp, std::uint64_t sig) {
  if (exp == 0) sig &= ~top;
  return {static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exp), sig};
}

inline bits80 from_double_bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return {0, u};
}

// The bits of a double from its sign, biased exponent and fraction.
constexpr std::uint64_t double_bits(bool sign, std::uint64_t expD, std::uint64_t frac) {
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  return (std::uint64_t{sign} << 63) | (expD << 52) | (frac & frac_mask);
}

// A double operand, as a case holds it.
constexpr bits80 double_operand(bool sign, std::uint64_t expD, std::uint64_t frac) {
  return {0, double_bits(sign, expD, frac)};
}

// Random bits made a finite double: an infinity or NaN loses the top bit of
// its exponent. (A non-finite double is an invalid operation for soft_ext,
// not for the x87.)
constexpr std::uint64_t finite_double(std::uint64_t bits) {
  return ((bits >> 52) & 0x7FF) == 0x7FF ? bits ^ (std::uint64_t{1} << 62) : bits;
}

}  // namespace numeric::cases
