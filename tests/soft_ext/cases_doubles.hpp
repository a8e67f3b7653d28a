// The case families of the run's fused operations on doubles: products,
// sums, cubes, weighted sums and roots of doubles, and the sums and roots
// rounded twice, to the extended format and then to double.
#pragma once

#include <cstdint>
#include <vector>

#include "case.hpp"
#include "modular.hpp"
#include "operands.hpp"
#include "random.hpp"

namespace numeric::cases {

// The cases of op on two doubles from a table of the double's exponents
// crossed with each other and with the fraction patterns; for a zero
// exponent also the subnormals with fewer bits, and zeros.
template <class Exps, class Visit>
void visit_double_crosses(Op op, const Exps& exps, const std::vector<std::uint64_t>& pats,
                          Visit& visit) {
  const auto npats = static_cast<std::uint32_t>(pats.size());
  for (const std::uint64_t ea : exps) {
    for (const std::uint64_t eb : exps) {
      for (std::uint32_t i = 0; i < npats; ++i) {
        const std::uint64_t fa = pats[i] >> 11, fb = pats[(i * 7 + ea + eb) % npats] >> 11;
        visit(Case{op, double_operand(i & 1, ea, fa), double_operand(i & 2, eb, fb)});
        if (ea == 0) {
          visit(Case{op, double_operand(i & 1, 0, fa >> (i % 53)), double_operand(i & 2, eb, fb)});
        }
        if (eb == 0) {
          visit(Case{op, double_operand(i & 1, ea, fa), double_operand(i & 2, 0, fb >> (i % 53))});
        }
      }
    }
  }
}

// count random pairs of doubles for op, each as any finite doubles and as
// doubles within spread binades of 1 with random runs.
template <class Visit>
void visit_random_double_pairs(Op op, std::uint32_t count, std::uint32_t spread, Random& random,
                               Visit& visit) {
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::uint64_t a = finite_double(random.next()), b = finite_double(random.next());
    visit(Case{op, {0, a}, {0, b}});
    // Each fraction drawn before its exponent: the order the frozen table
    // was made in.
    const std::uint64_t fracA = random.runs() >> 11;
    const std::uint32_t expA = 0x3FF + random.below(2 * spread + 1) - spread;
    const std::uint64_t fracB = random.runs() >> 11;
    const std::uint32_t expB = 0x3FF + random.below(2 * spread + 1) - spread;
    visit(Case{op, double_operand(a & 1, expA, fracA), double_operand(b & 1, expB, fracB)});
  }
}

// The cases of the operations on two double operands: the double's
// exponents (subnormals, the edges, around 1) crossed with each other and
// with the fraction patterns, products next to halfway and next to a power
// of two (a carry out of the rounding), and random doubles. Finite only: a
// non-finite double is an invalid operation for soft_ext, not for the x87.
template <class Visit>
void double_product_cases(const Level& level, Visit& visit) {
  constexpr std::uint64_t unit = std::uint64_t{1} << 52;
  const auto dbl = double_operand;
  Random random(0xD0B1E5);
  const Op op = Op::product;

  const std::uint64_t exps[] = {0,     1,     2,     3,     0x35,  0x36,  0x1FF, 0x200,
                                0x3FE, 0x3FF, 0x400, 0x5FF, 0x7FC, 0x7FD, 0x7FE};
  visit_double_crosses(op, exps, sig_patterns(level.wide_patterns), visit);

  // Exact halfway products, as for mul: odd u, v of bit lengths adding up
  // to 65 or 66 (each 53 at most), written as 53-bit significands; and
  // their neighbours a unit in the last place away.
  for (std::uint32_t n = 0; n < level.near_ties; ++n) {
    const int la = 12 + static_cast<int>(random.below(42));
    const int lb = 65 + static_cast<int>(random.below(2)) - la;
    if (lb > 53) continue;
    const std::uint64_t u = (random.next() >> (64 - la)) | (std::uint64_t{1} << (la - 1)) | 1;
    const std::uint64_t v = (random.next() >> (64 - lb)) | (std::uint64_t{1} << (lb - 1)) | 1;
    const bits80 a = dbl(n & 1, 0x3FF + random.below(41) - 20, u << (53 - la));
    const bits80 b = dbl(n & 2, 0x3FF + random.below(41) - 20, v << (53 - lb));
    for (const std::uint64_t da : {std::uint64_t{0}, std::uint64_t{1}, ones}) {
      visit(Case{op,
                 {0, a.sig + da},
                 b});  // a's fraction one up or down (into the next binade at its ends)
    }
  }

  // Products just below and above 2^105: b = (2^k - 1) 2^(53 - k) and a
  // next to 2^(52 + k) / (2^k - 1), where the rounding may carry out of the
  // 64 bits (2^105 - 2^40, a tie, is one such product).
  for (int k = 2; k <= 53; ++k) {
    const std::uint64_t m = (std::uint64_t{1} << k) - 1;
    const std::uint64_t sigB = m << (53 - k);
    const auto q = static_cast<std::uint64_t>((static_cast<u128>(1) << (52 + k)) / m);
    for (std::uint64_t d = 0; d < 5; ++d) {
      const std::uint64_t sigA = q + 2 - d;
      if (sigA < unit || sigA >= 2 * unit) continue;
      visit(Case{op, dbl(k & 1, 0x3FF, sigA), dbl(false, 0x3FF + k, sigB)});
    }
  }

  // Random doubles: any finite ones, and ones near 1 with random runs.
  visit_random_double_pairs(op, level.randoms / 4, 32, random, visit);
}

// The cases of the sums of two double operands, a + b and a + 2 b: the
// double's exponents crossed with each other and with the fraction
// patterns (zeros and subnormals, and the top binade, whose doubling leaves
// the double's range, too); pairs at every exponent difference from 0 to 12
// (the exact sums and the first rounded ones) with either sign, many of
// them cancelling wholly or in part; and random doubles.
template <class Visit>
void double_sum_cases(const Level& level, Visit& visit) {
  const auto dbl = double_operand;
  const std::vector<std::uint64_t> pats = sig_patterns(level.wide_patterns);
  Random random(0x5E55);
  for (const Op op : {Op::sum, Op::sum_twice}) {
    // 2 b sits an exponent above b: its partner in a pair of equal terms is
    // one exponent lower.
    const std::uint64_t lift = op == Op::sum_twice ? 1 : 0;
    const std::uint64_t exps[] = {0,     1,     2,     3,     0xB,   0xC,   0x3F4, 0x3F5,
                                  0x3FE, 0x3FF, 0x400, 0x409, 0x40A, 0x7F4, 0x7FD, 0x7FE};
    visit_double_crosses(op, exps, pats, visit);
    // Every exponent difference from 0 to 12, either way round, at
    // exponents near 1, near the least normal and near the largest; the
    // fractions equal (terms that cancel wholly when the exponents match),
    // one unit apart, or random runs.
    for (std::uint32_t n = 0; n < level.near_ties; ++n) {
      const std::uint64_t bases[] = {0x3FF, 5, 0x7FE - 15};  // all within 1 to 0x7FE
      const std::uint64_t base = bases[n % 3] + random.below(7) - 3;
      const std::uint64_t diff = random.below(13);
      const bool aLarger = (n & 8) != 0;
      const std::uint64_t ea = aLarger ? base + diff : base,
                          eb = (aLarger ? base : base + diff) - lift;
      const std::uint64_t fa = random.runs() >> 12;
      const std::uint64_t fb = (n & 16)   ? fa
                               : (n & 32) ? fa + 1 - 2 * (n & 1)
                                          : random.runs() >> 12;
      const bool signA = (n & 2) != 0, signB = ((n & 4) != 0) != signA;
      visit(Case{op, dbl(signA, ea, fa), dbl(signB, eb, fb)});
    }
    visit_random_double_pairs(op, level.randoms / 4, 12, random, visit);
  }
}

// The cases of the cube of a double: every exponent of the double (zeros
// and subnormals too) crossed with the fraction patterns, and random
// doubles, any finite ones and ones near 1 with random runs.
template <class Visit>
void cube_cases(const Level& level, Visit& visit) {
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  const std::vector<std::uint64_t> pats = sig_patterns(level.wide_patterns);
  const auto npats = static_cast<std::uint32_t>(pats.size());
  Random random(0xC0BE);
  for (std::uint64_t expD = 0; expD <= 2046; ++expD) {
    for (std::uint32_t i = 0; i < npats; ++i) {
      const std::uint64_t sign = std::uint64_t{i & 1} << 63;
      visit(Case{Op::cubed, {0, sign | (expD << 52) | ((pats[i] >> 11) & frac_mask)}, {}});
      if (expD == 0)
        visit(Case{Op::cubed, {0, sign | ((pats[i] >> 11 >> (i % 53)) & frac_mask)}, {}});
    }
  }
  // The significands whose square or cube comes closest to a power of two,
  // next to 2^52.5, 2^(157/3) and 2^(158/3) (none close enough for the
  // rounding to carry out of the 64 bits).
  for (const std::uint64_t m : {std::uint64_t{6369051672525773}, std::uint64_t{5674179970822794},
                                std::uint64_t{7149018786131516}}) {
    for (std::uint64_t d = 0; d < 7; ++d) {
      visit(Case{Op::cubed, {0, (std::uint64_t{0x3FF} << 52) | ((m + d - 3) & frac_mask)}, {}});
    }
  }
  for (std::uint32_t n = 0; n < level.randoms / 4; ++n) {
    const std::uint64_t d = finite_double(random.next());
    visit(Case{Op::cubed, {0, d}, {}});
    const std::uint64_t near = 0x3FF + random.below(65) - 32;
    visit(Case{
        Op::cubed,
        {0, (d & (std::uint64_t{1} << 63)) | (near << 52) | ((random.runs() >> 11) & frac_mask)},
        {}});
  }
}

// The cases of ((a + 2 b) + 2 c) + d of four doubles: terms whose
// exponents (those of a, 2 b, 2 c, d) lie from 0 to 10 apart, around the
// 7 up to which the sum is exact, at exponents near 1, near the least
// normal and near the largest; fractions of random runs, all ones (the
// largest sums) or the integer bit alone; terms that cancel wholly (a = -2 b
// and d = -2 c), in part, or to a unit; zeros and subnormals in any place;
// and random doubles.
template <class Visit>
void weighted_sum_cases(const Level& level, Visit& visit) {
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  const auto dbl = double_bits;
  const auto quad = [](std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    return Case{Op::weighted_sum, {0, a}, {0, b}, c, d};
  };
  Random random(0x4C5A);
  for (std::uint32_t n = 0; n < level.near_ties; ++n) {
    const std::uint64_t bases[] = {0x3FF, 2, 0x7FE - 13};  // all terms within 1 to 0x7FE
    const std::uint64_t base = bases[n % 3] + random.below(4);
    const std::uint64_t spread = random.below(11);
    // The exponent of each term, within spread of base; b and c one lower,
    // as their terms are doubled.
    std::uint64_t e[4], f[4];
    bool sign[4];
    for (int k = 0; k < 4; ++k) {
      e[k] = base + random.below(static_cast<std::uint32_t>(spread) + 1) - (k == 1 || k == 2);
      const std::uint32_t kind = random.below(8);
      f[k] = kind == 0 ? frac_mask : kind == 1 ? 0 : random.runs() >> 11;
      sign[k] = (random.next() & 1) != 0;
    }
    e[0] = base + spread;  // the spread is reached: a at the top, d at the bottom
    e[3] = base;
    switch (n % 5) {
      case 0:  // a = -2 b, d = -2 c: the sum is zero
        e[0] = e[1] + 1, f[0] = f[1], sign[0] = !sign[1];
        e[3] = e[2] + 1, f[3] = f[2], sign[3] = !sign[2];
        break;
      case 1:  // a = -2 b up to a unit or a bit of the fraction
        e[0] = e[1] + 1, f[0] = f[1] ^ (std::uint64_t{1} << random.below(52)), sign[0] = !sign[1];
        break;
      case 2:  // d = -(a + 2 b + 2 c) nearly, when that is near a double
        sign[3] = !sign[0], f[3] = f[0] + 1 - 2 * (n & 1);
        break;
      case 3:  // the largest sums: a, 2 b and 2 c at the top, all of one sign
        e[1] = e[2] = e[0] - 1;
        f[0] = f[1] = f[2] = frac_mask - random.below(2);
        sign[1] = sign[2] = sign[3] = sign[0];
        break;
      default:
        break;
    }
    visit(quad(dbl(sign[0], e[0], f[0]), dbl(sign[1], e[1], f[1]), dbl(sign[2], e[2], f[2]),
               dbl(sign[3], e[3], f[3])));
    // One of the four a zero or a subnormal.
    if (n % 16 == 0) {
      std::uint64_t t[4] = {dbl(sign[0], e[0], f[0]), dbl(sign[1], e[1], f[1]),
                            dbl(sign[2], e[2], f[2]), dbl(sign[3], e[3], f[3])};
      t[(n / 16) % 4] = dbl(n & 32, 0, (n & 64) ? 0 : random.runs() >> (12 + random.below(40)));
      visit(quad(t[0], t[1], t[2], t[3]));
    }
  }
  for (std::uint32_t n = 0; n < level.randoms / 8; ++n) {
    std::uint64_t t[4];
    for (std::uint64_t& x : t) x = finite_double(random.next());
    visit(quad(t[0], t[1], t[2], t[3]));
  }
}

// The cases of a sum rounded twice, to the extended format and then to
// double, where the two roundings together differ from one: sums whose
// first rounding lands on, next to or past the double's halfway point (the
// 11 bits below the double's last one 0x400, 0x3FF, 0x401; or 0x7FF,
// carrying into the next binade when it rounds up), the addend lying wholly
// in the bits below the extended format's last (exponents 63 to 67 apart)
// or just inside it, either sign; around 1 and at the edges of the
// double's range (the least normal, the largest, the least subnormal).
template <class Visit>
void twice_rounded_sum_cases(const Level& level, Visit& visit) {
  Random random(0x2D0B);
  const std::uint64_t lows[] = {0x400, 0x3FF, 0x401, 0x7FF, 0x000, 0x001};
  for (std::uint32_t n = 0; n < level.near_ties; ++n) {
    const std::int32_t bases[] = {0x3FFF, 0x3FFF - 1022, 0x3FFF + 1023, 0x3FFF - 1075};
    const std::int32_t expA = bases[n % 4] + static_cast<std::int32_t>(random.below(5)) - 2;
    // At the largest exponent, half of them all ones above the 11 bits: the
    // double's largest significand, which overflows when it rounds up.
    const std::uint64_t high = n % 8 == 2 ? ones : top | (random.runs() >> 1);
    const std::uint64_t sigA = (high & ~std::uint64_t{0x7FF}) | lows[(n / 4) % 6];
    const std::int32_t gap = (n & 64) ? 63 + static_cast<std::int32_t>(random.below(5))
                                      : 1 + static_cast<std::int32_t>(random.below(12));
    const std::uint64_t sigB = (n & 128) ? top : top | random.runs();
    const bits80 a = make((n & 256) != 0, expA, sigA), b = make((n & 512) != 0, expA - gap, sigB);
    visit(Case{(n & 1024) ? Op::store_sum : Op::store_difference, a, b});
  }
}

// The cases of a root rounded twice, to the extended format and then to
// double, where the two roundings together differ from one: doubles whose
// root lies a few of the extended format's last places from a halfway point
// of the double's, on either side. In units of the 64-bit root, the root of
// rad = D 2^75 (an odd exponent) or D 2^74 (an even one), D the 53-bit
// significand, near a halfway point M = x 2^10, x odd: when x^2 = c modulo
// 2^55 (2^54), rad = (x^2 - c) 2^20 is D 2^75 (2^74) and its root lies
// about c 2^19 / M below M. c = 1 - 8 k, as odd squares are 1 mod 8; x
// comes from a square root of c modulo 2^55 (2^54).
template <class Visit>
void twice_rounded_root_cases(const Level& level, Visit& visit) {
  Random random(0x5A17);
  for (std::uint32_t n = 0; n < level.near_ties / 4; ++n) {
    // |k| up to 16, 2^20 or 2^43: the root from 2^-45 to some 3 places from M.
    const std::uint64_t ranges[] = {16, std::uint64_t{1} << 20, std::uint64_t{1} << 43};
    const auto k = static_cast<std::int64_t>(random.next() % ranges[n % 3]) * ((n & 8) ? -1 : 1);
    const i128 c = 1 - 8 * static_cast<i128>(k);
    const int bits = (n & 16) ? 55 : 54;
    const u128 mask = (static_cast<u128>(1) << bits) - 1;
    const u128 r0 = sqrt_mod_pow2(static_cast<u128>(c) & mask, bits);
    const u128 half_mod = static_cast<u128>(1) << (bits - 1);
    for (const u128 x : {r0, (0 - r0) & mask, (r0 + half_mod) & mask, (half_mod - r0) & mask}) {
      if ((x >> 53) != 1) continue;  // x has 54 bits: M = x 2^10 has 64
      const auto d =
          static_cast<std::uint64_t>(static_cast<u128>(static_cast<i128>(x * x) - c) >> bits);
      if ((d >> 52) != 1) continue;  // D has 53 bits
      // An odd exponent with 2^55, an even one with 2^54; near 1 or anywhere.
      const std::int32_t half = (n & 32) ? static_cast<std::int32_t>(random.below(1020)) - 510
                                         : static_cast<std::int32_t>(random.below(40)) - 20;
      const std::int32_t e = 2 * half + (bits == 55 ? 1 : 0);
      const std::uint64_t value =
          (static_cast<std::uint64_t>(e + 1023) << 52) | (d & ((std::uint64_t{1} << 52) - 1));
      visit(Case{Op::store_root, {0, value}, {}});
    }
  }
}

}  // namespace numeric::cases
