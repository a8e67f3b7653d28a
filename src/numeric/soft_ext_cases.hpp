// Test cases for the extended arithmetic, made as the differential testers of
// software floating point make them: exponent tables crossed with significand
// patterns, operands aligned at every exponent difference near the
// significand's width, exact and near halfway cases of each operation, the
// edges of the double's range, and random operands. The hardware x87 is the
// reference: hardware() evaluates a case on it, with the faults it flags.
//
// Shared by the differential tests and by soft_ext_table, which freezes a
// sample of the cases with their hardware results into testdata/soft_ext.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "numeric/fault.hpp"
#include "numeric/soft_ext.hpp"

namespace numeric::cases {

// An x87 bit pattern. A double or an integer operand, or a double result,
// sits in sig with sign_exp 0.
struct bits80 {
  std::uint16_t sign_exp = 0;
  std::uint64_t sig = 0;
  bool operator==(const bits80&) const = default;
};

// root: the square root of a double operand (the run's sqrt), rounded once.
// mul_doubles: the product of two double operands, rounded once.
// cube: the cube of a double operand, its square rounded, then the cube.
// sum_doubles, sum_twice: a + b and a + 2 b of two double operands, rounded once.
// weighted_sum: ((a + 2 b) + 2 c) + d of four double operands, each sum rounded.
// sum_to_double, difference_to_double: a + b and a - b rounded, then rounded to double.
// half_product: a * (b / 2) of two double operands, rounded once.
// root_to_double: the square root of a double operand, rounded, then rounded to double.
enum class Op {
  add,
  sub,
  mul,
  div,
  sqrt,
  from_double,
  from_int64,
  from_uint64,
  to_double,
  root,
  mul_doubles,
  cube,
  sum_doubles,
  sum_twice,
  weighted_sum,
  sum_to_double,
  difference_to_double,
  half_product,
  root_to_double
};
// clang-format off
constexpr std::array<const char*, 19> op_names = {
    "add",          "sub",           "mul",          "div",
    "sqrt",         "from_double",   "from_int64",   "from_uint64",
    "to_double",    "root",          "mul_doubles",  "cube",
    "sum_doubles",  "sum_twice",     "weighted_sum", "sum_to_double",
    "difference_to_double", "half_product", "root_to_double"};
// clang-format on
constexpr bool is_binary(Op op) {
  return op <= Op::div || op == Op::mul_doubles || op == Op::sum_doubles || op == Op::sum_twice ||
         op == Op::sum_to_double || op == Op::difference_to_double || op == Op::half_product;
}
// Whether the result is a double.
constexpr bool gives_double(Op op) {
  return op == Op::to_double || op == Op::sum_to_double || op == Op::difference_to_double ||
         op == Op::root_to_double;
}

struct Case {
  Op op;
  bits80 a, b;  // b unused for one-operand cases
  std::uint64_t c = 0, d = 0;  // the third and fourth doubles of weighted_sum
};

// What an operation gave: its value, or the fault it raised (then the value
// is not compared: the hardware, with its traps off, makes an inf or a NaN).
struct Outcome {
  bits80 value;
  std::optional<Fault> fault;
  bool operator==(const Outcome& other) const {
    return fault == other.fault && (fault.has_value() || value == other.value);
  }
};

// splitmix64: a small generator with the same sequence everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  // A significand of random runs of ones and zeros: long carries and long
  // cancellations turn up far more often than with uniform bits.
  std::uint64_t runs() {
    std::uint64_t sig = 0;
    int bit = 63;
    bool one = (next() & 1) != 0;
    while (bit >= 0) {
      const int length = 1 + static_cast<int>(below(next() & 1 ? 4 : 24));
      for (int k = 0; k < length && bit >= 0; ++k, --bit) {
        if (one) sig |= std::uint64_t{1} << bit;
      }
      one = !one;
    }
    return sig;
  }

 private:
  std::uint64_t state_;
};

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

// Biased exponents: the subnormals (0), the least normals, the middle, the
// largest, the exponents of the double's extremes (2^-1074, 2^-1022,
// 2^1023, 2^1024), and those whose sums and differences land on the edges.
inline const std::vector<std::int32_t>& exp_table() {
  static const std::vector<std::int32_t> table = {
      0,      1,      2,      3,      0x3F,   0x40,   0x41,   0x1FFE, 0x1FFF, 0x2000, 0x2001,
      0x3BCC, 0x3BCD, 0x3BCE, 0x3C00, 0x3C01, 0x3C02, 0x3FBE, 0x3FBF, 0x3FC0, 0x3FFD, 0x3FFE,
      0x3FFF, 0x4000, 0x4001, 0x403E, 0x403F, 0x4040, 0x43FE, 0x43FF, 0x4400, 0x5FFE, 0x5FFF,
      0x6000, 0x7FBE, 0x7FBF, 0x7FFC, 0x7FFD, 0x7FFE};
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

// How much to make: the default test set, or the long sweep.
struct Level {
  bool wide_patterns;       // the run patterns too, in the crosses
  std::uint32_t randoms;    // random cases per operation
  std::uint32_t near_ties;  // near-halfway cases per operation
};
constexpr Level core_level{false, 400000, 60000};
constexpr Level sweep_level{true, 12000000, 2000000};

// The inverse of an odd number modulo 2^128 (Newton: each step doubles the
// correct low bits).
constexpr u128 inverse_odd(u128 a) {
  u128 x = a;  // right to 3 bits: a * a = 1 mod 8
  for (int k = 0; k < 6; ++k) x *= 2 - a * x;
  return x;
}

// A square root of c = 1 mod 8 modulo 2^bits, lifted one bit at a time:
// when x^2 = c mod 2^j but not mod 2^(j+1), (x + 2^(j-1))^2 is.
constexpr u128 sqrt_mod_pow2(u128 c, int bits) {
  u128 x = 1;
  for (int j = 3; j < bits; ++j) {
    const u128 mask = (static_cast<u128>(1) << (j + 1)) - 1;
    if (((x * x - c) & mask) != 0) x += static_cast<u128>(1) << (j - 1);
  }
  return x;
}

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
    visit(Case{
        op,
        double_operand(a & 1, 0x3FF + random.below(2 * spread + 1) - spread, random.runs() >> 11),
        double_operand(b & 1, 0x3FF + random.below(2 * spread + 1) - spread, random.runs() >> 11)});
  }
}

// The cases of the operations on two double operands: the double's
// exponents (subnormals, the edges, around 1) crossed with each other and
// with the fraction patterns, products next to halfway and next to a power
// of two (a carry out of the rounding), and random doubles. Finite only: a
// non-finite double is an invalid operation for soft_ext, not for the x87.
template <class Visit>
void for_each_double_pair_case(const Level& level, Visit&& visit) {
  constexpr std::uint64_t unit = std::uint64_t{1} << 52;
  const auto dbl = double_operand;
  Random random(0xD0B1E5);
  const Op op = Op::mul_doubles;

  const std::uint64_t exps[] = {0, 1, 2, 3, 0x35, 0x36, 0x1FF, 0x200, 0x3FE, 0x3FF, 0x400, 0x5FF, 0x7FC, 0x7FD, 0x7FE};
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
      visit(Case{op, {0, a.sig + da}, b});  // a's fraction one up or down (into the next binade at its ends)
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
void for_each_double_sum_case(const Level& level, Visit&& visit) {
  const auto dbl = double_operand;
  const std::vector<std::uint64_t> pats = sig_patterns(level.wide_patterns);
  Random random(0x5E55);
  for (const Op op : {Op::sum_doubles, Op::sum_twice}) {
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
void for_each_cube_case(const Level& level, Visit&& visit) {
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  const std::vector<std::uint64_t> pats = sig_patterns(level.wide_patterns);
  const auto npats = static_cast<std::uint32_t>(pats.size());
  Random random(0xC0BE);
  for (std::uint64_t expD = 0; expD <= 2046; ++expD) {
    for (std::uint32_t i = 0; i < npats; ++i) {
      const std::uint64_t sign = std::uint64_t{i & 1} << 63;
      visit(Case{Op::cube, {0, sign | (expD << 52) | ((pats[i] >> 11) & frac_mask)}, {}});
      if (expD == 0) visit(Case{Op::cube, {0, sign | ((pats[i] >> 11 >> (i % 53)) & frac_mask)}, {}});
    }
  }
  // The significands whose square or cube comes closest to a power of two,
  // next to 2^52.5, 2^(157/3) and 2^(158/3) (none close enough for the
  // rounding to carry out of the 64 bits).
  for (const std::uint64_t m : {std::uint64_t{6369051672525773}, std::uint64_t{5674179970822794},
                                std::uint64_t{7149018786131516}}) {
    for (std::uint64_t d = 0; d < 7; ++d) {
      visit(Case{Op::cube, {0, (std::uint64_t{0x3FF} << 52) | ((m + d - 3) & frac_mask)}, {}});
    }
  }
  for (std::uint32_t n = 0; n < level.randoms / 4; ++n) {
    const std::uint64_t d = finite_double(random.next());
    visit(Case{Op::cube, {0, d}, {}});
    const std::uint64_t near = 0x3FF + random.below(65) - 32;
    visit(Case{Op::cube, {0, (d & (std::uint64_t{1} << 63)) | (near << 52) | ((random.runs() >> 11) & frac_mask)}, {}});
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
void for_each_twice_rounded_sum_case(const Level& level, Visit&& visit) {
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
    visit(Case{(n & 1024) ? Op::sum_to_double : Op::difference_to_double, a, b});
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
void for_each_twice_rounded_root_case(const Level& level, Visit&& visit) {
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
      visit(Case{Op::root_to_double, {0, value}, {}});
    }
  }
}

// Calls visit(Case) for every case of the level; every sum and difference
// also rounded on to double.
template <class Visit>
void for_each_case(const Level& level, Visit&& visit_one) {
  const auto visit = [&](const Case& c) {
    visit_one(c);
    if (c.op == Op::add) visit_one(Case{Op::sum_to_double, c.a, c.b});
    if (c.op == Op::sub) visit_one(Case{Op::difference_to_double, c.a, c.b});
    if (c.op == Op::mul_doubles) visit_one(Case{Op::half_product, c.a, c.b});
    if (c.op == Op::root) visit_one(Case{Op::root_to_double, c.a, c.b});
  };
  const std::vector<std::uint64_t> pats = sig_patterns(level.wide_patterns);
  const std::vector<std::int32_t>& exps = exp_table();
  const auto npats = static_cast<std::uint32_t>(pats.size());
  Random random(0x5E1F0817);

  // Special values with both signs, every pair: zeros, the least and largest
  // subnormals, the least normal, one, the largest finite number.
  std::vector<bits80> specials;
  for (const bool sign : {false, true}) {
    for (const bits80 v : {make(sign, 0, 0), make(sign, 0, 1), make(sign, 0, ones), make(sign, 1, top),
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

  // Exponent table crossed with itself and with the patterns, every sign.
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

  // Alignment: b below a by every difference up to 70 and around 128, both
  // as an addition of magnitudes (carries, ties) and as a subtraction
  // (cancellation). Bases: the middle, just under overflow, just over the
  // subnormals.
  std::vector<std::uint32_t> diffs;
  for (std::uint32_t d = 0; d <= 70; ++d) diffs.push_back(d);
  for (const std::uint32_t d : {126u, 127u, 128u, 129u, 130u, 200u}) diffs.push_back(d);
  for (const std::uint32_t d : diffs) {
    for (const std::int32_t base : {0x3FFF, 0x7FFE, static_cast<std::int32_t>(d) + 1,
                                    static_cast<std::int32_t>(d)}) {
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

  // Products at the edges: every result exponent from deep in the
  // subnormals to the least normals, and up to overflow.
  for (std::int32_t expB = 0; expB <= 90; ++expB) {
    for (std::uint32_t i = 0; i < npats; i += 3) {
      for (const std::int32_t expA : {0x3FBF, 0x3FFE, 0x3FFF}) {
        visit(Case{Op::mul, make(i & 1, expA, pats[i]), make(false, expB, pats[(i * 5) % npats])});
        visit(Case{Op::div, make(i & 1, expB, pats[i]), make(false, expA + 64, pats[(i * 5) % npats])});
      }
      visit(Case{Op::mul, make(i & 1, 0x7FFE - expB, pats[i]), make(false, 0x4000, pats[(i * 5) % npats])});
      visit(Case{Op::div, make(i & 1, 0x7FFE - expB, pats[i]), make(false, 0x3FFE, pats[(i * 5) % npats])});
      visit(Case{Op::div, make(i & 1, 0x3FFF, pats[i]), make(false, 0x7FFE - expB, pats[(i * 5) % npats])});
    }
  }

  // Results on either side of the least normal, every pattern pair: tiny
  // products and quotients rounding up into the normals, or not.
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

  // Rounding to double at every exponent of the double's range and past it,
  // with the halfway point of the bits it drops, one above and one below.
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

  // Every double: each exponent crossed with fraction patterns, converted
  // and square-rooted (negatives too, some of the time).
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  for (std::uint64_t expD = 0; expD <= 2046; ++expD) {
    for (std::uint32_t i = 0; i < npats; ++i) {
      const std::uint64_t frac = (pats[i] >> 11) & frac_mask;
      const std::uint64_t sign = std::uint64_t{i & 1} << 63;
      visit(Case{Op::from_double, {0, sign | (expD << 52) | frac}, {}});
      visit(Case{Op::root, {0, (i % 8 == 1 ? sign : 0) | (expD << 52) | frac}, {}});
    }
  }

  // Integers of every length, their neighbours, and the extremes.
  for (int length = 0; length <= 64; ++length) {
    const std::uint64_t p = length == 64 ? 0 : std::uint64_t{1} << length;
    for (const std::uint64_t v : {p, p - 1, p + 1, (random.next() | p) >> (64 - std::max(length, 1)),
                                  random.next() >> (64 - std::max(length, 1))}) {
      for (const std::uint64_t w : {v, 0 - v}) {
        visit(Case{Op::from_int64, {0, w}, {}});
        visit(Case{Op::from_uint64, {0, w}, {}});
      }
    }
  }

  // Exact halfway products: odd u, v with bit lengths adding up to 65 or 66
  // put a lone one just below the kept 64 bits of some products; one more
  // or one less in a significand gives the cases beside them.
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

  // Quotients that cannot be exactly halfway, as close to it as 64-bit
  // operands allow: sigA * 2^w = sigB * (2z + 1) - eps puts the quotient
  // eps / (2 sigB) below z + 1/2 in its last place (w = 65 for quotients
  // below 1, w = 64 for those from 1 to 2).
  for (std::uint32_t n = 0; n < level.near_ties; ++n) {
    const int w = 64 + static_cast<int>(n & 1);
    const std::uint64_t z = random.next() | top;
    const auto eps = static_cast<std::int64_t>(random.below(n % 4 < 2 ? 4 : 2048)) + 1;
    const std::int64_t epsSigned = (n & 2) ? eps : -eps;
    const u128 modulus_mask = (static_cast<u128>(1) << w) - 1;
    const u128 sigB128 = (static_cast<u128>(static_cast<i128>(epsSigned)) * inverse_odd(2 * static_cast<u128>(z) + 1)) & modulus_mask;
    if ((sigB128 >> 63) != 1) continue;  // not a normal 64-bit significand
    const auto sigB = static_cast<std::uint64_t>(sigB128);
    const u128 numer = static_cast<u128>(sigB) * z + static_cast<u128>(static_cast<i128>(sigB) - epsSigned) / 2;
    const u128 sigA128 = numer >> (w - 1);
    if ((sigA128 >> 63) != 1) continue;
    const auto sigA = static_cast<std::uint64_t>(sigA128);
    const auto expA = static_cast<std::int32_t>(0x3FFF + random.below(9) - 4);
    visit(Case{Op::div, make(n & 4, expA, sigA), make(n & 8, 0x3FFF, sigB)});
    visit(Case{Op::div, make(n & 4, expA, sigA), make(n & 8, 0x3FFF, (sigB + 1) | top)});
  }

  // Roots next to halfway: with n = 2s + 1 and n^2 = rad * 4 + c, the root
  // of rad lies (c - 1) / 4 / (2s + 1) below s + 1/2, and rad - s^2 - s =
  // (1 - c) / 4. Odd squares are 1 mod 8, so c = 1 - 8k; n comes from a
  // square root of c modulo 2^66 (a significand times 2^64) or 2^65
  // (times 2^63).
  for (std::int64_t k = -static_cast<std::int64_t>(level.near_ties / 64); k <= static_cast<std::int64_t>(level.near_ties / 64); ++k) {
    const std::int64_t c = 1 - 8 * k;
    for (const int bits : {66, 65}) {
      const u128 mask = (static_cast<u128>(1) << bits) - 1;
      const u128 r0 = sqrt_mod_pow2(static_cast<u128>(static_cast<i128>(c)) & mask, bits);
      const u128 half_mod = static_cast<u128>(1) << (bits - 1);
      for (const u128 root : {r0, (0 - r0) & mask, (r0 + half_mod) & mask, (half_mod - r0) & mask}) {
        if ((root >> 64) != 1) continue;  // n has 65 bits: s has 64
        const auto s = static_cast<std::uint64_t>(root >> 1);
        // rad = s^2 + s + (1 - c) / 4, a multiple of 2^(bits - 2).
        const u128 rad = static_cast<u128>(s) * s + s + static_cast<u128>(static_cast<i128>((1 - c) / 4));
        const auto sigR = static_cast<std::uint64_t>(rad >> (bits - 2));
        if ((sigR >> 63) != 1) continue;
        const std::int32_t expR = 0x3FFF + (bits == 66 ? 1 : 0) + 2 * (static_cast<std::int32_t>(random.below(9)) - 4);
        visit(Case{Op::sqrt, make(false, expR, sigR), {}});
        visit(Case{Op::sqrt, make(false, expR, (sigR + 1) | top), {}});
      }
    }
  }

  // Random operands: random runs in the significands; exponents from the
  // whole range, or close to each other (additions) or to a product or
  // quotient near 1 (multiplications, divisions).
  for (std::uint32_t n = 0; n < level.randoms; ++n) {
    const auto operand = [&](std::int32_t exp) {
      const bool sign = (random.next() & 1) != 0;
      const std::uint64_t sig = (random.next() & 3) == 0 ? random.next() | top : random.runs() | top;
      return make(sign, exp, sig);
    };
    const auto anyExp = [&] { return static_cast<std::int32_t>(random.below(0x7FFF)); };
    const auto near = [&](std::int32_t e, std::int32_t spread) {
      const auto offset = static_cast<std::int32_t>(random.below(static_cast<std::uint32_t>(2 * spread + 1)));
      return std::clamp(e + offset - spread, 0, 0x7FFE);
    };
    const std::int32_t expA = (n & 1) ? anyExp() : near(0x3FFF, 80);
    const bool wholeRange = (n & 6) == 0;
    for (const Op op : {Op::add, Op::sub, Op::mul, Op::div}) {
      const bits80 a = operand(expA);
      const std::int32_t expB = wholeRange ? anyExp() : near(op == Op::mul ? 2 * 0x3FFF - expA : expA, 70);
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

  for_each_double_pair_case(level, visit);
  for_each_cube_case(level, visit);
  for_each_double_sum_case(level, visit);
  for_each_weighted_sum_case(level, visit);
  for_each_twice_rounded_sum_case(level, visit);
  for_each_twice_rounded_root_case(level, visit);
}

// The cases of ((a + 2 b) + 2 c) + d of four doubles: terms whose
// exponents (those of a, 2 b, 2 c, d) lie from 0 to 10 apart, around the
// 7 up to which the sum is exact, at exponents near 1, near the least
// normal and near the largest; fractions of random runs, all ones (the
// largest sums) or the integer bit alone; terms that cancel wholly (a = -2 b
// and d = -2 c), in part, or to a unit; zeros and subnormals in any place;
// and random doubles.
template <class Visit>
void for_each_weighted_sum_case(const Level& level, Visit&& visit) {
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

// The reference: the case evaluated by the x87 with its traps off, the
// faults read back from its flags. Only meaningful where long double is the
// x87 format.
inline Outcome hardware(const Case& c) {
  const auto load = [](bits80 b) {
    long double x = 0;  // the pad bytes beyond the 10 of the format stay 0
    std::memcpy(&x, &b.sig, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &b.sign_exp, 2);
    return x;
  };
  const auto store = [](long double x) {
    bits80 b;
    std::memcpy(&b.sig, &x, 8);
    std::memcpy(&b.sign_exp, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    return b;
  };
  // volatile keeps each operation between the clearing and the reading of
  // the flags, and keeps the compiler from working it out beforehand.
  volatile long double a = load(c.a), b = load(c.b);
  volatile std::uint64_t raw = c.a.sig;
  volatile long double z = 0;
  volatile double d = 0;
  double pairA = 0, pairB = 0;  // the double operands: of the roots, products and sums
  std::memcpy(&pairA, &c.a.sig, 8);
  std::memcpy(&pairB, &c.b.sig, 8);
  volatile double dx = pairA, dy = pairB;
  std::feclearexcept(FE_ALL_EXCEPT);
  switch (c.op) {
    case Op::add: z = a + b; break;
    case Op::sub: z = a - b; break;
    case Op::mul: z = a * b; break;
    case Op::div: z = a / b; break;
    case Op::sqrt: z = std::sqrt(a); break;
    case Op::from_double: {
      double x;
      const std::uint64_t r = raw;
      std::memcpy(&x, &r, 8);
      volatile double vx = x;
      z = vx;
      break;
    }
    case Op::from_int64: z = static_cast<std::int64_t>(raw); break;
    case Op::from_uint64: z = raw; break;
    case Op::to_double: d = static_cast<double>(a); break;
    case Op::sum_to_double:
      z = a + b;
      d = static_cast<double>(z);
      break;
    case Op::difference_to_double:
      z = a - b;
      d = static_cast<double>(z);
      break;
    case Op::root:
    case Op::root_to_double:
      z = std::sqrt(static_cast<long double>(dx));
      if (c.op == Op::root_to_double) d = z;
      break;
    case Op::mul_doubles: z = static_cast<long double>(dx) * dy; break;
    case Op::half_product: {
      const volatile long double half = 0.5L * dy;
      z = static_cast<long double>(dx) * half;
      break;
    }
    case Op::sum_doubles:
      z = static_cast<long double>(dx) + dy;
      break;
    case Op::sum_twice:
      z = static_cast<long double>(dx) + static_cast<long double>(dy) * 2;
      break;
    case Op::weighted_sum: {
      double third, fourth;
      std::memcpy(&third, &c.c, 8);
      std::memcpy(&fourth, &c.d, 8);
      const volatile double dc = third, dd = fourth;
      const volatile long double ab =
          static_cast<long double>(dx) + static_cast<long double>(dy) * 2;
      const volatile long double abc = ab + static_cast<long double>(dc) * 2;
      z = abc + dd;
      break;
    }
    case Op::cube: {
      const volatile long double square = static_cast<long double>(dx) * dx;
      z = square * dx;
      break;
    }
  }
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  Outcome out;
  if (flags & FE_INVALID) out.fault = Fault::invalid;
  else if (flags & FE_DIVBYZERO) out.fault = Fault::divide_by_zero;
  else if (flags & FE_OVERFLOW) out.fault = Fault::overflow;
  if (gives_double(c.op)) {
    out.value = from_double_bits(d);
  } else {
    out.value = store(z);
  }
  return out;
}

// The case through soft_ext, its fault recorded instead of ending the run.
inline Outcome software(const Case& c) {
  Outcome out;
  const auto trap = [&out](Fault kind) { out.fault = kind; };
  const soft_ext a = soft_ext::from_bits(c.a.sign_exp, c.a.sig);
  const soft_ext b = soft_ext::from_bits(c.b.sign_exp, c.b.sig);
  soft_ext z;
  switch (c.op) {
    case Op::add: z = soft::add(a, b, trap); break;
    case Op::sub: z = soft::sub(a, b, trap); break;
    case Op::mul: z = soft::mul(a, b, trap); break;
    case Op::div: z = soft::div(a, b, trap); break;
    case Op::sqrt: z = soft::sqrt(a, trap); break;
    case Op::from_double: {
      double x;
      std::memcpy(&x, &c.a.sig, 8);
      z = soft::from_double(x, trap);
      break;
    }
    case Op::from_int64: z = soft_ext(static_cast<std::int64_t>(c.a.sig)); break;
    case Op::from_uint64: z = soft_ext(c.a.sig); break;
    case Op::to_double: {
      out.value = from_double_bits(soft::to_double(a, trap));
      return out;
    }
    case Op::sum_to_double:
    case Op::difference_to_double: {
      const double d = c.op == Op::sum_to_double ? soft::sum_to_double(a, b, trap)
                                                 : soft::difference_to_double(a, b, trap);
      out.value = from_double_bits(d);
      return out;
    }
    case Op::root: {
      double x;
      std::memcpy(&x, &c.a.sig, 8);
      z = soft::sqrt_of_double(x, trap);
      break;
    }
    case Op::root_to_double: {
      double x;
      std::memcpy(&x, &c.a.sig, 8);
      out.value = from_double_bits(soft::root_to_double(x, trap));
      return out;
    }
    case Op::mul_doubles: {
      double x, y;
      std::memcpy(&x, &c.a.sig, 8);
      std::memcpy(&y, &c.b.sig, 8);
      z = soft::mul_doubles(x, y, trap);
      break;
    }
    case Op::half_product: {
      double x, y;
      std::memcpy(&x, &c.a.sig, 8);
      std::memcpy(&y, &c.b.sig, 8);
      z = soft::mul_doubles<-1>(x, y, trap);
      break;
    }
    case Op::cube: {
      double x;
      std::memcpy(&x, &c.a.sig, 8);
      z = soft::cube_of_double(x, trap);
      break;
    }
    case Op::sum_doubles:
    case Op::sum_twice: {
      double x, y;
      std::memcpy(&x, &c.a.sig, 8);
      std::memcpy(&y, &c.b.sig, 8);
      z = c.op == Op::sum_doubles ? soft::sum_of_doubles<false>(x, y, trap)
                                  : soft::sum_of_doubles<true>(x, y, trap);
      break;
    }
    case Op::weighted_sum: {
      double w[4];
      std::memcpy(&w[0], &c.a.sig, 8);
      std::memcpy(&w[1], &c.b.sig, 8);
      std::memcpy(&w[2], &c.c, 8);
      std::memcpy(&w[3], &c.d, 8);
      z = soft::weighted_sum_of_doubles(w[0], w[1], w[2], w[3], trap);
      break;
    }
  }
  out.value = {z.sign_exp(), z.sig()};
  return out;
}

// The sample of the core cases frozen in the table: an even share of each
// operation's cases, about per_op of them.
template <class Visit>
void for_each_table_case(Visit&& visit, std::uint32_t per_op = 3000) {
  std::array<std::uint64_t, op_names.size()> total{}, seen{};
  for_each_case(core_level, [&](const Case& c) { ++total[static_cast<int>(c.op)]; });
  for_each_case(core_level, [&](const Case& c) {
    const auto k = static_cast<int>(c.op);
    const std::uint64_t stride = std::max<std::uint64_t>(1, total[k] / per_op);
    if (seen[k]++ % stride == 0) visit(c);
  });
}

// One line of the frozen table:
//   op a b = value fault
// a, b and value as sign_exp:sig in hex ("-" for an unused b); a double or
// an integer as its 64 bits; fault one of - invalid divide_by_zero overflow.
// weighted_sum has four operands, "op a b c d = value fault".
inline std::string format_line(const Case& c, const Outcome& o) {
  static constexpr const char* fault_words[] = {"invalid", "divide_by_zero", "overflow"};
  char line[200];
  const auto word = o.fault ? fault_words[static_cast<int>(*o.fault)] : "-";
  const bits80 v = o.fault ? bits80{} : o.value;
  char b[24] = "-";
  if (is_binary(c.op)) std::snprintf(b, sizeof b, "%04x:%016" PRIx64, c.b.sign_exp, c.b.sig);
  if (c.op == Op::weighted_sum) {
    std::snprintf(line, sizeof line,
                  "%s %04x:%016" PRIx64 " %04x:%016" PRIx64 " 0000:%016" PRIx64 " 0000:%016" PRIx64
                  " = %04x:%016" PRIx64 " %s",
                  op_names[static_cast<int>(c.op)], c.a.sign_exp, c.a.sig, c.b.sign_exp, c.b.sig,
                  c.c, c.d, v.sign_exp, v.sig, word);
    return line;
  }
  std::snprintf(line, sizeof line, "%s %04x:%016" PRIx64 " %s = %04x:%016" PRIx64 " %s",
                op_names[static_cast<int>(c.op)], c.a.sign_exp, c.a.sig, b, v.sign_exp, v.sig, word);
  return line;
}

// Reads a line written by format_line; false if it is not one.
inline bool parse_line(const std::string& line, Case& c, Outcome& o) {
  char word[16];
  unsigned aExp, vExp;
  std::uint64_t aSig, vSig;
  if (line.rfind("weighted_sum ", 0) == 0) {  // four double operands
    unsigned bExp, cExp, dExp;
    std::uint64_t bSig, cSig, dSig;
    if (std::sscanf(line.c_str(),
                    "weighted_sum %x:%" SCNx64 " %x:%" SCNx64 " %x:%" SCNx64 " %x:%" SCNx64
                    " = %x:%" SCNx64 " %15s",
                    &aExp, &aSig, &bExp, &bSig, &cExp, &cSig, &dExp, &dSig, &vExp, &vSig,
                    word) != 11 ||
        aExp != 0 || bExp != 0 || cExp != 0 || dExp != 0) {
      return false;
    }
    c = Case{Op::weighted_sum, {0, aSig}, {0, bSig}, cSig, dSig};
  } else {
    char op[24], b[24];
    if (std::sscanf(line.c_str(), "%23s %x:%" SCNx64 " %23s = %x:%" SCNx64 " %15s", op, &aExp,
                    &aSig, b, &vExp, &vSig, word) != 7) {
      return false;
    }
    std::size_t k = 0;
    while (k < op_names.size() && std::strcmp(op_names[k], op) != 0) ++k;
    if (k == op_names.size() || static_cast<Op>(k) == Op::weighted_sum) return false;
    c = Case{static_cast<Op>(k), {static_cast<std::uint16_t>(aExp), aSig}, {}};
    if (is_binary(c.op)) {
      unsigned bExp;
      std::uint64_t bSig;
      if (std::sscanf(b, "%x:%" SCNx64, &bExp, &bSig) != 2) return false;
      c.b = {static_cast<std::uint16_t>(bExp), bSig};
    }
  }
  o = Outcome{{static_cast<std::uint16_t>(vExp), vSig}, std::nullopt};
  if (std::strcmp(word, "invalid") == 0) o.fault = Fault::invalid;
  else if (std::strcmp(word, "divide_by_zero") == 0) o.fault = Fault::divide_by_zero;
  else if (std::strcmp(word, "overflow") == 0) o.fault = Fault::overflow;
  else if (std::strcmp(word, "-") != 0) return false;
  return true;
}

}  // namespace numeric::cases
