// The x87's shortcuts through the SSE unit against the x87 itself: wherever
// a check lets the double arithmetic stand in, its double is the x87's, and
// the check lets it stand in everywhere it safely can. The cases crowd
// around the two places where a check can go wrong: the exponent distance at
// which a sum stops being exact in 64 bits, and the roots whose 64-bit
// rounding lands on or next to a halfway point between two doubles.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "numeric/bit_cast.hpp"
#include "numeric/ext.hpp"
#include "numeric/x87/shortcuts.hpp"
#include "soft_ext/random.hpp"

namespace {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;

using numeric::cases::Random;

// 52 fraction bits in runs of ones and zeros, of 2 or 8 bits on average:
// long carries and borrows. The runs flip where a sparse random word has
// its ones (a prefix xor of it).
std::uint64_t fraction_runs(Random& random) {
  std::uint64_t flips = random.next() & random.next();
  if (random.next() & 1) flips &= random.next() & random.next();
  for (int shift = 1; shift < 64; shift *= 2) flips ^= flips << shift;
  return flips & frac_mask;
}

double from_bits(std::uint64_t bits) { return numeric::bit_cast<double>(bits); }
std::uint64_t bits_of(double d) { return numeric::bit_cast<std::uint64_t>(d); }
double make(bool sign, std::uint32_t field, std::uint64_t frac) {
  return from_bits((std::uint64_t{sign} << 63) | (std::uint64_t{field} << 52) | (frac & frac_mask));
}

// The trusted computations: the x87 itself, every rounding through memory.
double x87_sum(double a, double b) { return numeric::to_double(static_cast<long double>(a) + b); }
double x87_root(double value) {
  return numeric::to_double(std::sqrt(static_cast<long double>(value)));
}

// op's double of the operands, NaNs by their bits, and the faults it raised,
// as the run would trap them (with_faults; it costs some ten times the
// rest). volatile keeps the operation between the clearing and the reading
// of the flags, where a compiler that does not track them (Clang) might
// move it.
constexpr int faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
template <class Op>
std::pair<std::uint64_t, int> outcome(Op op, double a, double b, bool with_faults = true) {
  const volatile double va = a, vb = b;
  if (!with_faults) return {bits_of(op(va, vb)), 0};
  std::feclearexcept(FE_ALL_EXCEPT);
  const volatile double d = op(va, vb);
  const int raised = std::fetestexcept(faults);
  return {bits_of(d), raised};
}

// ---------------------------------------------------------------------------
// Sums.

// The exponent fields the cases are built around: the subnormals and the
// least normals, the run's mu (2^-7) and mustar (2^-1), one, and the top of
// the range, where a sum can overflow.
constexpr std::uint32_t sum_fields[] = {
    0,  // subnormals and zeros
    1,  // the least normal binade
    2,
    11,  // 10 above the least normals
    12,
    0x3F8,  // mu = 1/82.45
    0x3FE,  // mustar = 1 - mu
    0x3FF,  // 1
    0x7F4,  // 10 below the top
    0x7F5,
    0x7FE,  // the largest binade
};

// Whether the sum of any two normal doubles of these fields is exact in 64
// bits, worked out on the widest case: both significands all ones, same sign.
bool every_sum_is_exact(std::uint32_t ea, std::uint32_t eb) {
  const std::uint32_t high = std::max(ea, eb), low = std::min(ea, eb);
  if (high - low > 64) return false;
  const u128 ones = (u128{1} << 53) - 1;
  const u128 sum = (ones << (high - low)) + ones;
  return sum >> 64 == 0;
}

// The low bits of b that land below a's last place: halfway patterns of the
// double and of the extended format, and their neighbours.
constexpr std::uint64_t low_patterns[] = {0x400, 0x3FF, 0x401, 0x800, 0x7FF,  0x801,
                                          0xC00, 0x001, 0x000, 0xFFF, 0x1000, 0x0FFF};

struct SumCount {
  std::uint64_t cases = 0, taken = 0, differ = 0, differ_taken = 0;
};

// Every case of a sum: the shortcut's value (when the check lets it) and
// rounded_sum's against the x87's; the faults too where the sum may
// overflow, with an operand in the top binade.
void check_sum(double a, double b, SumCount& count) {
  ++count.cases;
  const bool high = std::max(std::fabs(a), std::fabs(b)) >= 0x1p1023;
  const auto want = outcome(x87_sum, a, b, high);
  const auto rounded_sum = [](double p, double q) {
    return numeric::rounded_sum(numeric::sum<long double>(p, q), p, q);
  };
  const auto got = outcome(rounded_sum, a, b, high);
  EXPECT_EQ(got, want) << a << " + " << b;
  const auto single = outcome([](double p, double q) { return p + q; }, a, b, high);
  const bool taken = numeric::x87::sum_is_exact(a, b);
  count.taken += taken;
  if (single != want) {
    ++count.differ;
    count.differ_taken += taken;
  }
}

TEST(X87Shortcuts, SumsAgreeWithTheX87AtTheEdgesOfTheExactRange) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  Random random(0x5A4D);
  SumCount by_gap[2][15];  // [the larger operand first][exponent distance]
  for (const std::uint32_t eb : sum_fields) {
    for (int distance = -14; distance <= 14; ++distance) {
      const int ea = static_cast<int>(eb) + distance;
      if (ea < 0 || ea > 0x7FE) continue;
      const int gap = std::abs(distance);
      const auto high = static_cast<std::uint32_t>(std::max<int>(ea, static_cast<int>(eb)));
      const std::uint32_t low = high - static_cast<std::uint32_t>(gap);
      for (int n = 0; n < 24000; ++n) {
        // The larger operand with runs, or all ones (a carry out of its
        // top); the smaller one's bits below the larger one's last place
        // from a halfway pattern, aligned to that place; either sign.
        const std::uint64_t f_high = n % 5 == 0 ? frac_mask : fraction_runs(random);
        const std::uint64_t pattern = low_patterns[n % std::size(low_patterns)];
        const std::uint64_t below = (std::uint64_t{1} << gap) - 1;
        std::uint64_t f_low = fraction_runs(random);
        if (n % 3 != 0) {
          const std::uint64_t aligned = gap >= 12 ? pattern << (gap - 12) : pattern >> (12 - gap);
          f_low = (f_low & ~below) | (aligned & below);
        }
        const double big = make(n & 1, high, f_high), small = make(n & 2, low, f_low);
        check_sum(big, small, by_gap[1][gap]);
        check_sum(small, big, by_gap[0][gap]);
      }
      if (HasFailure()) return;
    }
  }
  std::uint64_t all = 0;
  for (int first = 0; first < 2; ++first) {
    for (int gap = 0; gap <= 14; ++gap) {
      const SumCount& c = by_gap[first][gap];
      all += c.cases;
      EXPECT_EQ(c.differ_taken, 0U) << "distance " << gap;  // never a wrong double
    }
    // Past the bound the double sum does differ: a looser bound fails.
    for (int gap = 11; gap <= 14; ++gap) EXPECT_GT(by_gap[first][gap].differ, 0U) << gap;
  }
  std::printf("  %llu sums; at distance 11, %llu of %llu differ from one rounding\n",
              static_cast<unsigned long long>(all),
              static_cast<unsigned long long>(by_gap[0][11].differ + by_gap[1][11].differ),
              static_cast<unsigned long long>(by_gap[0][11].cases + by_gap[1][11].cases));
}

// The check takes every pair of finite normal doubles whose sum is exact in
// 64 bits whatever their significands, and no others; a subnormal counts
// from its field, which leaves some exact sums to the x87.
TEST(X87Shortcuts, SumCheckTakesEveryExactDistance) {
  Random random(0xE8);
  for (const std::uint32_t eb : sum_fields) {
    for (int distance = -20; distance <= 20; ++distance) {
      const int ea = static_cast<int>(eb) + distance;
      if (ea < 0 || ea > 0x7FF) continue;
      for (int n = 0; n < 8; ++n) {
        const double a = make(n & 1, static_cast<std::uint32_t>(ea), random.next());
        const double b = make(n & 2, eb, random.next());
        const bool both_normal = ea >= 1 && ea <= 0x7FE && eb >= 1;
        const bool taken = numeric::x87::sum_is_exact(a, b);
        if (both_normal) {
          EXPECT_EQ(taken, every_sum_is_exact(static_cast<std::uint32_t>(ea), eb))
              << a << " + " << b;
        }
        if (!both_normal && taken) {
          EXPECT_TRUE(ea == 0 || eb == 0) << a << " + " << b;
        }
      }
    }
  }
  // Infinities and NaNs are left to the x87, whatever the distance.
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double b : {inf, -inf, nan, DBL_MAX, 1.0}) {
    for (const double a : {inf, nan}) {
      EXPECT_FALSE(numeric::x87::sum_is_exact(a, b)) << a << " + " << b;
      EXPECT_FALSE(numeric::x87::sum_is_exact(b, a)) << b << " + " << a;
    }
  }
}

// ---------------------------------------------------------------------------
// Roots.

// The x87's root of value rounded to 64 bits: its significand Z and where
// the exact root lies against the boundary between Z and its neighbour
// nearer the double's halfway point: whether it is within 2^-20 of a place
// of it. In units of Z's last place the value is rad = value's significand
// times 2^75 or 2^74 (rad in [2^126, 2^128)), and the boundary Z +- 1/2 is
// passed where rad - (Z +- 1/2)^2 = rad - Z^2 -+ Z - 1/4 changes sign.
struct Root64 {
  std::uint64_t Z;
  bool near_boundary;
};
Root64 root64(double value) {
  const long double s = std::sqrt(static_cast<long double>(value));
  std::uint64_t Z;
  std::uint16_t sign_exp;
  std::memcpy(&Z, &s, 8);
  std::memcpy(&sign_exp, reinterpret_cast<const unsigned char*>(&s) + 8, 2);
  const std::uint64_t bits = bits_of(value);
  // value = V 2^(e - 52), s = Z 2^(es - 63): Z^2 is about V 2^(74 + e - 2 es).
  const int shift = 74 + static_cast<int>(bits >> 52) - 1023 - 2 * (sign_exp - 16383);
  if (shift != 74 && shift != 75) return {Z, false};
  const u128 rad = u128{(bits & frac_mask) | (std::uint64_t{1} << 52)} << shift;
  const i128 rest = static_cast<i128>(rad - u128{Z} * Z);  // small: |rest| <= Z
  // Towards the halfway point: its low 11 bits are 0x400 in Z's units.
  const bool up = (Z & 0x7FF) < 0x400;
  const i128 past = rest - (up ? static_cast<i128>(Z) : -static_cast<i128>(Z));
  // |past - 1/4| / (2 Z) below 2^-20: |4 past - 1| below 2^-17 Z.
  const i128 four = 4 * past - 1;
  return {Z, (four < 0 ? -four : four) < static_cast<i128>(Z >> 17)};
}

// How many of Z's places lie between Z and the halfway point next to it.
std::uint64_t places_from_halfway(std::uint64_t Z) {
  const std::uint64_t low = Z & 0x7FF;
  return low >= 0x400 ? low - 0x400 : 0x400 - low;
}

// A square root of c = 1 mod 8 modulo 2^bits, lifted one bit at a time.
u128 root_mod_pow2(u128 c, int bits) {
  u128 x = 1;
  for (int j = 3; j < bits; ++j) {
    const u128 mask = (u128{1} << (j + 1)) - 1;
    if (((x * x - c) & mask) != 0) x += u128{1} << (j - 1);
  }
  return x;
}

struct RootCount {
  std::uint64_t cases = 0, taken = 0, differ = 0, left = 0;
};

void check_root(double value, RootCount& count) {
  ++count.cases;
  const auto want = outcome([](double v, double) { return x87_root(v); }, value, 0);
  const auto got =
      outcome([](double v, double) { return numeric::rounded_root<long double>(v); }, value, 0);
  EXPECT_EQ(got, want) << value;
  const double root = std::sqrt(value);
  const bool taken = numeric::x87::root_is_exact(value, root);
  count.taken += taken;
  const bool differs = bits_of(root) != want.first;
  count.differ += differs;
  if (taken) {
    EXPECT_FALSE(differs) << value;  // never a wrong double
  }
  // And only what may go wrong is left to the x87: a positive normal value
  // whose 64-bit root is more than one place from the halfway point, or one
  // place with the exact root clear of the boundary, takes the shortcut.
  const std::uint64_t field = bits_of(value) >> 52;
  if (field == 0 || field >= 0x7FF || taken) return;
  ++count.left;
  const Root64 r = root64(value);
  const std::uint64_t places = places_from_halfway(r.Z);
  EXPECT_TRUE(places == 0 || (places == 1 && r.near_boundary)) << value << " " << places;
}

// Doubles whose root lies close to a halfway point of the double's: with x
// odd of 54 bits, the halfway point x/2 in units of the root's last place,
// and x^2 = c mod 2^(54 + k) (k the value's exponent modulo 2), value =
// (x^2 - c) / 2^(54 + k) times 2^(e - 52) has its root c / (4 x) of a place
// below x / 2. c = 1 - 8 j, as odd squares are 1 mod 8; j up to 2^46 takes
// the root from 2^-50 of a place off to 2^-6, through the check's bound at
// 2^-12.
template <class Visit>
void near_halfway_roots(std::uint32_t count, Random& random, Visit&& visit) {
  for (std::uint32_t n = 0; n < count; ++n) {
    // Half of them from 2^-14 to 2^-6 of a place off: beside the bound.
    const int log =
        (n & 4) ? 36 + static_cast<int>(random.below(11)) : static_cast<int>(random.below(47));
    const auto j =
        static_cast<std::int64_t>(random.next() >> (64 - std::max(log, 1))) * ((n & 1) ? -1 : 1);
    const i128 c = 1 - 8 * static_cast<i128>(j);
    const int k = (n >> 1) & 1;
    const int bits = 54 + k;
    const u128 mask = (u128{1} << bits) - 1;
    const u128 x0 = root_mod_pow2(static_cast<u128>(c) & mask, bits);
    const u128 half_mod = u128{1} << (bits - 1);
    for (const u128 x : {x0, (0 - x0) & mask, (x0 + half_mod) & mask, (half_mod - x0) & mask}) {
      if (x >> 53 != 1) continue;  // 54 bits
      const auto V =
          static_cast<std::uint64_t>(static_cast<u128>(static_cast<i128>(x * x) - c) >> bits);
      if (V >> 52 != 1) continue;  // 53 bits
      // The exponent: near 1, or anywhere, the ends of the range included.
      int e;
      switch (n % 4) {
        case 0:
          e = static_cast<int>(random.below(40)) - 20;
          break;
        case 1:
          e = static_cast<int>(random.below(2046)) - 1022;
          break;
        case 2:
          e = -1022 + static_cast<int>(random.below(4));
          break;
        default:
          e = 1023 - static_cast<int>(random.below(4));
          break;
      }
      if ((e & 1) != k) e += e < 0 ? 1 : -1;
      visit(make(false, static_cast<std::uint32_t>(e + 1023), V));
    }
  }
}

TEST(X87Shortcuts, RootsAgreeWithTheX87NextToHalfway) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  Random random(0x2007);
  RootCount near, uniform, edges;
  near_halfway_roots(2500000, random, [&](double value) { check_root(value, near); });
  if (HasFailure()) return;
  // Random doubles: any finite positive one, and ones near 1.
  for (int n = 0; n < 6000000; ++n) {
    const std::uint64_t r = random.next();
    check_root(
        make(false,
             n % 2 ? static_cast<std::uint32_t>(r >> 52) % 0x7FF : 0x3FF + random.below(41) - 20,
             r),
        uniform);
  }
  if (HasFailure()) return;
  // The ends of the range where the shortcut stops: zeros, subnormals, the
  // least normals, the largest doubles, infinities, NaNs and negatives.
  for (int n = 0; n < 200000; ++n) {
    const std::uint64_t f = n % 3 ? fraction_runs(random) : random.next() & frac_mask;
    const std::uint32_t fields[] = {0, 1, 2, 3, 0x7FD, 0x7FE, 0x7FF};
    check_root(make(n % 5 == 4, fields[n % 7], f >> (n % 53)), edges);
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (const double value : {0.0, -0.0, 1.0, 4.0, 0x1p-1074, 0x1p-1022, DBL_MAX, inf, -1.0, -inf,
                             std::numeric_limits<double>::quiet_NaN()}) {
    check_root(value, edges);
  }
  std::printf("  %llu roots next to halfway: %llu differ from one rounding, %llu left to the x87\n",
              static_cast<unsigned long long>(near.cases),
              static_cast<unsigned long long>(near.differ),
              static_cast<unsigned long long>(near.left));
  std::printf("  %llu random roots: %llu left to the x87; %llu at the edges\n",
              static_cast<unsigned long long>(uniform.cases),
              static_cast<unsigned long long>(uniform.left),
              static_cast<unsigned long long>(edges.cases));
  // The cases reach what the check is there for.
  EXPECT_GT(near.differ, near.cases / 100);
  EXPECT_GT(near.taken, near.cases / 4);
}

// The check's edges: what it leaves to the x87 whatever the root, and the
// ends of the range it takes.
TEST(X87Shortcuts, RootCheckLeavesTheEdgesToTheX87) {
  const std::uint64_t left[] = {
      0,                                 // +0
      std::uint64_t{1} << 63,            // -0
      1,                                 // the least subnormal
      frac_mask,                         // the largest subnormal
      std::uint64_t{0x7FF} << 52,        // infinity
      (std::uint64_t{0x7FF} << 52) | 1,  // a NaN
      bits_of(-1.0),                     // a negative number
  };
  for (const std::uint64_t bits : left) {
    const double value = from_bits(bits);
    EXPECT_FALSE(numeric::x87::root_is_exact(value, std::sqrt(value))) << value;
  }
  // Exact squares in the least and the largest normal binades: 1.0625^2 = 0x1.21p0.
  EXPECT_TRUE(numeric::x87::root_is_exact(0x1.21p-1022, 0x1.1p-511));
  EXPECT_TRUE(numeric::x87::root_is_exact(0x1.21p1022, 0x1.1p511));
  // The root of DBL_MAX lies just below the halfway point under 2^512, so
  // close that its 64-bit rounding is that point, and the tie goes up: the
  // x87's double is 2^512, one place above the double root.
  EXPECT_FALSE(numeric::x87::root_is_exact(DBL_MAX, std::sqrt(DBL_MAX)));
  if (!numeric::long_double_is_x87) return;
  EXPECT_EQ(x87_root(DBL_MAX), 0x1p512);
  EXPECT_EQ(numeric::rounded_root<long double>(DBL_MAX), 0x1p512);
  EXPECT_LT(std::sqrt(DBL_MAX), 0x1p512);
}

}  // namespace
