// The case families of the extended format's own operations: the four
// arithmetic operations, the root, and the conversions, as the differential
// testers of software floating point make them: special values, exponent
// tables crossed with significand patterns, operands aligned at every
// exponent difference near the significand's width, results at the edges
// of the range, exact and near halfway cases, and random operands.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "case.hpp"
#include "modular.hpp"
#include "operands.hpp"
#include "random.hpp"

namespace numeric::cases {

// Special values with both signs, every pair: zeros, the least and largest
// subnormals, the least normal, one, the largest finite number.
template <class Visit>
void special_value_cases(Visit& visit) {
  std::vector<bits80> specials;
  for (const bool sign : {false, true}) {
    for (const bits80 v :
         {make(sign, 0, 0), make(sign, 0, 1), make(sign, 0, ones), make(sign, 1, top),
          make(sign, 0x3FFF, top), make(sign, 0x3FFF, top | 1), make(sign, 0x7FFE, ones)}) {
      specials.push_back(v);
    }
  }
  for (const bits80 a : specials) {
    for (const Op op : {Op::add, Op::sub, Op::mul, Op::div}) {
      for (const bits80 b : specials) visit(Case{op, a, b});
    }
    visit(Case{Op::sqrt, a, {}});
    visit(Case{Op::to_double, a, {}});
  }
}

// Exponent table crossed with itself and with the patterns, every sign.
template <class Visit>
void exponent_cross_cases(const std::vector<std::uint64_t>& pats, Visit& visit) {
  const auto npats = static_cast<std::uint32_t>(pats.size());
  const std::vector<std::int32_t>& exps = exp_table();
  for (const Op op : {Op::add, Op::sub, Op::mul, Op::div}) {
    for (std::size_t ia = 0; ia < exps.size(); ++ia) {
      for (std::size_t ib = 0; ib < exps.size(); ++ib) {
        for (std::uint32_t i = 0; i < npats; ++i) {
          const std::uint64_t sigB = pats[(i * 7 + ia * 3 + ib) % npats];
          // Every sign pair turns up for each pattern over the exponents.
          const bool signA = ((i + ib) & 1) != 0, signB = (((i >> 1) + ia) & 1) != 0;
          visit(Case{op, make(signA, exps[ia], pats[i]), make(signB, exps[ib], sigB)});
        }
      }
    }
  }
  for (const Op op : {Op::sqrt, Op::to_double}) {
    for (const std::int32_t e : exps) {
      for (std::uint32_t i = 0; i < npats; ++i) {
        visit(Case{op, make(i & 1, e, pats[i]), {}});
        if (e == 0) visit(Case{op, make(i & 1, e, pats[i] >> (i % 64)), {}});  // more subnormals
      }
    }
  }
}

// Alignment: b below a by every difference up to 70 and around 128, both
// as an addition of magnitudes (carries, ties) and as a subtraction
// (cancellation). Bases: the middle, just under overflow, just over the
// subnormals.
template <class Visit>
void alignment_cases(const std::vector<std::uint64_t>& pats, Visit& visit) {
  const auto npats = static_cast<std::uint32_t>(pats.size());
  std::vector<std::uint32_t> diffs;
  for (std::uint32_t d = 0; d <= 70; ++d) diffs.push_back(d);
  for (const std::uint32_t d : {126u, 127u, 128u, 129u, 130u, 200u}) diffs.push_back(d);
  for (const std::uint32_t d : diffs) {
    for (const std::int32_t base :
         {0x3FFF, 0x7FFE, static_cast<std::int32_t>(d) + 1, static_cast<std::int32_t>(d)}) {
      const bool full = base == 0x3FFF;
      for (std::uint32_t i = 0; i < npats; ++i) {
        for (std::uint32_t j = 0; j < npats; j += full ? 1 : 5) {
          const std::int32_t expB = base - static_cast<std::int32_t>(d);
          if (expB < 0) continue;
          const bits80 a = make(false, base, pats[i]);
          visit(Case{Op::add, a, make(false, expB, pats[j])});
          visit(Case{Op::sub, a, make(false, expB, pats[j])});
          if (!full) visit(Case{Op::sub, make(false, expB, pats[j]), a});
        }
      }
    }
  }
}

// Products at the edges: every result exponent from deep in the
// subnormals to the least normals, and up to overflow.
template <class Visit>
void product_edge_cases(const std::vector<std::uint64_t>& pats, Visit& visit) {
  const auto npats = static_cast<std::uint32_t>(pats.size());
  for (std::int32_t expB = 0; expB <= 90; ++expB) {
    for (std::uint32_t i = 0; i < npats; i += 3) {
      for (const std::int32_t expA : {0x3FBF, 0x3FFE, 0x3FFF}) {
        visit(Case{Op::mul, make(i & 1, expA, pats[i]), make(false, expB, pats[(i * 5) % npats])});
        visit(Case{Op::div, make(i & 1, expB, pats[i]),
                   make(false, expA + 64, pats[(i * 5) % npats])});
      }
      visit(Case{Op::mul, make(i & 1, 0x7FFE - expB, pats[i]),
                 make(false, 0x4000, pats[(i * 5) % npats])});
      visit(Case{Op::div, make(i & 1, 0x7FFE - expB, pats[i]),
                 make(false, 0x3FFE, pats[(i * 5) % npats])});
      visit(Case{Op::div, make(i & 1, 0x3FFF, pats[i]),
                 make(false, 0x7FFE - expB, pats[(i * 5) % npats])});
    }
  }
}

// Results on either side of the least normal, every pattern pair: tiny
// products and quotients rounding up into the normals, or not.
template <class Visit>
void tiny_result_cases(const std::vector<std::uint64_t>& pats, Visit& visit) {
  const auto npats = static_cast<std::uint32_t>(pats.size());
  for (std::uint32_t i = 0; i < npats; ++i) {
    for (std::uint32_t j = 0; j < npats; ++j) {
      for (const std::int32_t e : {0, 1, 2}) {
        visit(Case{Op::mul, make(false, 0x3FFF, pats[i]), make(j & 1, e, pats[j])});
        visit(Case{Op::mul, make(false, 0x3FFE, pats[i]), make(j & 1, e + 1, pats[j])});
        visit(Case{Op::div, make(j & 1, e, pats[i]), make(false, 0x3FFF, pats[j])});
        visit(Case{Op::div, make(j & 1, e + 1, pats[i]), make(false, 0x4000, pats[j])});
      }
    }
  }
}

// Rounding to double at every exponent of the double's range and past it,
// with the halfway point of the bits it drops, one above and one below.
template <class Visit>
void to_double_rounding_cases(const std::vector<std::uint64_t>& pats, Visit& visit) {
  const auto npats = static_cast<std::uint32_t>(pats.size());
  for (std::int32_t e = -1100; e <= 1030; ++e) {
    const std::int32_t shift = e >= -1022 ? 11 : -1011 - e;  // bits dropped
    for (std::uint32_t i = 0; i < npats; i += 2) {
      const std::uint64_t mask = shift >= 64 ? ones : (std::uint64_t{1} << shift) - 1;
      const std::uint64_t half = shift > 64 ? 0 : std::uint64_t{1} << (shift - 1);
      const std::uint64_t high = (pats[i] & ~mask) | top;
      for (const std::uint64_t low : {half, half - 1, half + 1, pats[(i * 3) % npats] & mask}) {
        visit(Case{Op::to_double, make(i & 2, 0x3FFF + e, high | (low & mask)), {}});
      }
    }
  }
}

// Every double: each exponent crossed with fraction patterns, converted
// and square-rooted (negatives too, some of the time).
template <class Visit>
void every_double_cases(const std::vector<std::uint64_t>& pats, Visit& visit) {
  const auto npats = static_cast<std::uint32_t>(pats.size());
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  for (std::uint64_t expD = 0; expD <= 2046; ++expD) {
    for (std::uint32_t i = 0; i < npats; ++i) {
      const std::uint64_t frac = (pats[i] >> 11) & frac_mask;
      const std::uint64_t sign = std::uint64_t{i & 1} << 63;
      visit(Case{Op::from_double, {0, sign | (expD << 52) | frac}, {}});
      visit(Case{Op::root, {0, (i % 8 == 1 ? sign : 0) | (expD << 52) | frac}, {}});
    }
  }
}

// Integers of every length, their neighbours, and the extremes.
template <class Visit>
void integer_cases(Random& random, Visit& visit) {
  for (int length = 0; length <= 64; ++length) {
    const std::uint64_t p = length == 64 ? 0 : std::uint64_t{1} << length;
    for (const std::uint64_t v :
         {p, p - 1, p + 1, (random.next() | p) >> (64 - std::max(length, 1)),
          random.next() >> (64 - std::max(length, 1))}) {
      for (const std::uint64_t w : {v, 0 - v}) {
        visit(Case{Op::from_int64, {0, w}, {}});
        visit(Case{Op::from_uint64, {0, w}, {}});
      }
    }
  }
}

// Exact halfway products: odd u, v with bit lengths adding up to 65 or 66
// put a lone one just below the kept 64 bits of some products; one more
// or one less in a significand gives the cases beside them.
template <class Visit>
void halfway_product_cases(const Level& level, Random& random, Visit& visit) {
  for (std::uint32_t n = 0; n < level.near_ties; ++n) {
    const int la = 1 + static_cast<int>(random.below(64));
    const int lb = std::min(64, 65 + static_cast<int>(random.below(2)) - la);
    if (lb < 1) continue;
    const std::uint64_t u = (random.next() >> (64 - la)) | (std::uint64_t{1} << (la - 1)) | 1;
    const std::uint64_t v = (random.next() >> (64 - lb)) | (std::uint64_t{1} << (lb - 1)) | 1;
    const std::uint64_t sigA = u << (64 - la), sigB = v << (64 - lb);
    // Some of the products land among the subnormals, where the halfway
    // point moves up with the exponent.
    const bool tiny = n % 8 == 0;
    const auto expA = static_cast<std::int32_t>((tiny ? 0x3FBF : 0x3FFF) + random.below(9) - 4);
    const auto expB = static_cast<std::int32_t>(tiny ? 1 + random.below(70) : 0x3FFF);
    for (const std::uint64_t da : {std::uint64_t{0}, std::uint64_t{1}, ones}) {
      visit(Case{Op::mul, make(n & 1, expA, (sigA + da) | top), make(n & 2, expB, sigB)});
    }
  }
}

// Quotients that cannot be exactly halfway, as close to it as 64-bit
// operands allow: sigA * 2^w = sigB * (2z + 1) - eps puts the quotient
// eps / (2 sigB) below z + 1/2 in its last place (w = 65 for quotients
// below 1, w = 64 for those from 1 to 2).
template <class Visit>
void near_halfway_quotient_cases(const Level& level, Random& random, Visit& visit) {
  for (std::uint32_t n = 0; n < level.near_ties; ++n) {
    const int w = 64 + static_cast<int>(n & 1);
    const std::uint64_t z = random.next() | top;
    const auto eps = static_cast<std::int64_t>(random.below(n % 4 < 2 ? 4 : 2048)) + 1;
    const std::int64_t epsSigned = (n & 2) ? eps : -eps;
    const u128 modulus_mask = (static_cast<u128>(1) << w) - 1;
    const u128 sigB128 = (static_cast<u128>(static_cast<i128>(epsSigned)) *
                          inverse_odd(2 * static_cast<u128>(z) + 1)) &
                         modulus_mask;
    if ((sigB128 >> 63) != 1) continue;  // not a normal 64-bit significand
    const auto sigB = static_cast<std::uint64_t>(sigB128);
    const u128 numer =
        static_cast<u128>(sigB) * z + static_cast<u128>(static_cast<i128>(sigB) - epsSigned) / 2;
    const u128 sigA128 = numer >> (w - 1);
    if ((sigA128 >> 63) != 1) continue;
    const auto sigA = static_cast<std::uint64_t>(sigA128);
    const auto expA = static_cast<std::int32_t>(0x3FFF + random.below(9) - 4);
    visit(Case{Op::div, make(n & 4, expA, sigA), make(n & 8, 0x3FFF, sigB)});
    visit(Case{Op::div, make(n & 4, expA, sigA), make(n & 8, 0x3FFF, (sigB + 1) | top)});
  }
}

// Roots next to halfway: with n = 2s + 1 and n^2 = rad * 4 + c, the root
// of rad lies (c - 1) / 4 / (2s + 1) below s + 1/2, and rad - s^2 - s =
// (1 - c) / 4. Odd squares are 1 mod 8, so c = 1 - 8k; n comes from a
// square root of c modulo 2^66 (a significand times 2^64) or 2^65
// (times 2^63).
template <class Visit>
void near_halfway_root_cases(const Level& level, Random& random, Visit& visit) {
  for (std::int64_t k = -static_cast<std::int64_t>(level.near_ties / 64);
       k <= static_cast<std::int64_t>(level.near_ties / 64); ++k) {
    const std::int64_t c = 1 - 8 * k;
    for (const int bits : {66, 65}) {
      const u128 mask = (static_cast<u128>(1) << bits) - 1;
      const u128 r0 = sqrt_mod_pow2(static_cast<u128>(static_cast<i128>(c)) & mask, bits);
      const u128 half_mod = static_cast<u128>(1) << (bits - 1);
      for (const u128 root :
           {r0, (0 - r0) & mask, (r0 + half_mod) & mask, (half_mod - r0) & mask}) {
        if ((root >> 64) != 1) continue;  // n has 65 bits: s has 64
        const auto s = static_cast<std::uint64_t>(root >> 1);
        // rad = s^2 + s + (1 - c) / 4, a multiple of 2^(bits - 2).
        const u128 rad =
            static_cast<u128>(s) * s + s + static_cast<u128>(static_cast<i128>((1 - c) / 4));
        const auto sigR = static_cast<std::uint64_t>(rad >> (bits - 2));
        if ((sigR >> 63) != 1) continue;
        const std::int32_t expR =
            0x3FFF + (bits == 66 ? 1 : 0) + 2 * (static_cast<std::int32_t>(random.below(9)) - 4);
        visit(Case{Op::sqrt, make(false, expR, sigR), {}});
        visit(Case{Op::sqrt, make(false, expR, (sigR + 1) | top), {}});
      }
    }
  }
}

// Random operands: random runs in the significands; exponents from the
// whole range, or close to each other (additions) or to a product or
// quotient near 1 (multiplications, divisions).
template <class Visit>
void random_operand_cases(const Level& level, Random& random, Visit& visit) {
  for (std::uint32_t n = 0; n < level.randoms; ++n) {
    const auto operand = [&](std::int32_t exp) {
      const bool sign = (random.next() & 1) != 0;
      const std::uint64_t sig =
          (random.next() & 3) == 0 ? random.next() | top : random.runs() | top;
      return make(sign, exp, sig);
    };
    const auto anyExp = [&] { return static_cast<std::int32_t>(random.below(0x7FFF)); };
    const auto near = [&](std::int32_t e, std::int32_t spread) {
      const auto offset =
          static_cast<std::int32_t>(random.below(static_cast<std::uint32_t>(2 * spread + 1)));
      return std::clamp(e + offset - spread, 0, 0x7FFE);
    };
    const std::int32_t expA = (n & 1) ? anyExp() : near(0x3FFF, 80);
    const bool wholeRange = (n & 6) == 0;
    for (const Op op : {Op::add, Op::sub, Op::mul, Op::div}) {
      const bits80 a = operand(expA);
      const std::int32_t expB =
          wholeRange ? anyExp() : near(op == Op::mul ? 2 * 0x3FFF - expA : expA, 70);
      visit(Case{op, a, operand(expB)});
    }
    bits80 r = operand(anyExp());
    r.sign_exp &= 0x7FFF;
    visit(Case{Op::sqrt, r, {}});
    visit(Case{Op::to_double, operand(near(0x3FFF, 1100)), {}});
    const std::uint64_t d = finite_double(random.next());
    visit(Case{Op::from_double, {0, d}, {}});
    visit(Case{Op::root, {0, d & ~(n % 8 == 0 ? 0 : top)}, {}});
  }
}

}  // namespace numeric::cases
