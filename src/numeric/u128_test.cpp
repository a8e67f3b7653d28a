// The portable 128-bit integers: against the compiler's unsigned __int128
// on many operands where it has one, and on values worked out by hand
// everywhere.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/u128.hpp"

namespace {

namespace portable = numeric::u128_portable;
using portable::make;

constexpr std::uint64_t max64 = ~std::uint64_t{0};
constexpr std::uint64_t top = std::uint64_t{1} << 63;

// Known values, from the arithmetic of powers of two.
TEST(U128Portable, KnownValues) {
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
  EXPECT_EQ(portable::product(max64, max64), make(max64 - 1, 1));
  // Here both low halves are 0, so only the product of the high halves counts: 1 * 1 goes straight
  // into the high word, with no help from the middle column.
  EXPECT_EQ(portable::product(std::uint64_t{1} << 32, std::uint64_t{1} << 32), make(1, 0));
  // (2^32 - 1)^2 = 2^64 - 2^33 + 1: every column of the halves carries.
  EXPECT_EQ(portable::product(0xFFFFFFFF, 0xFFFFFFFF), make(0, 0xFFFFFFFE00000001));
  EXPECT_EQ(portable::add(make(0, max64), make(0, 1)), make(1, 0));      // a carry
  EXPECT_EQ(portable::add(make(max64, max64), make(0, 1)), make(0, 0));  // modulo 2^128
  EXPECT_EQ(portable::sub(make(1, 0), make(0, 1)), make(0, max64));      // a borrow
  EXPECT_EQ(portable::negate(make(0, 1)), make(max64, max64));           // -1
  EXPECT_EQ(portable::magnitude(make(max64, max64)), make(0, 1));        // |-1|
  // The flipped bits are make(0, max64), and adding the one carries out of the low word into the
  // high one.
  EXPECT_EQ(portable::magnitude(make(max64, 0)), make(1, 0));            // |-2^64|: a carry
  // Flipping gives make(top - 1, max64) and the added one carries back up to make(top, 0), since
  // 2^127 has no positive two's complement form.
  EXPECT_EQ(portable::magnitude(make(top, 0)), make(top, 0));            // -2^127 stays
  EXPECT_TRUE(portable::signed_less(make(max64, max64), make(0, 0)));    // -1 < 0
  // The same bits read as unsigned are 2^128 - 1, so the order is the reverse of the signed one
  // above.
  EXPECT_FALSE(portable::less(make(max64, max64), make(0, 0)));
  EXPECT_EQ(portable::shift_left(make(0, 1), 127), make(top, 0));
  // A count of exactly 64 must take the branch that moves whole words: the other one would shift a
  // word by 64, which is undefined.
  EXPECT_EQ(portable::shift_right(make(top, 0), 64), make(0, top));
  EXPECT_EQ(portable::shift_right_arithmetic(make(top, 0), 127), make(max64, max64));
  EXPECT_EQ(portable::shift_right_arithmetic(make(top, 0), 64), make(max64, top));
  EXPECT_EQ(portable::shift_right_jam(make(1, 0), 64), make(0, 1));  // nothing lost
  // The high word 4 moves down by 65 - 64 = 1 place to 2; the low word's 1 is among the lost bits,
  // and ORing it into bit 0 gives 3.
  EXPECT_EQ(portable::shift_right_jam(make(4, 1), 65), make(0, 3));  // 2 kept, 1 lost: sticky
  // From a count of 128 on no bit is kept, so the result is only whether the operand was nonzero:
  // 1 here, 0 on the next line.
  EXPECT_EQ(portable::shift_right_jam(make(0, 1), 200), make(0, 1));
  EXPECT_EQ(portable::shift_right_jam(make(0, 0), 200), make(0, 0));
  EXPECT_EQ(portable::countl_zero(make(0, 1)), 127);
  EXPECT_EQ(portable::countl_zero(make(0, 0)), 128);
}

TEST(U128Portable, DivisionKnownValues) {
  // A row states hi 2^64 + lo = q d + r with r < d. New rows must keep hi < d, the precondition of
  // divide, or the quotient would not fit in 64 bits.
  struct Case {
    std::uint64_t hi, lo, d, q, r;
  };
  // The row with d = 2^63 + 1 traced: d1 = 2^31, so the first estimate is 2^63 / 2^31 = 2^32, one
  // past the largest digit, and is lowered to 2^32 - 1. The second digit is 2^32 - 2, which joins
  // to q = 2^64 - 2. Dividing by 1 instead needs the longest normalizing shift, 63 places.
  const Case cases[] = {
      // 2^64 = 3 6148914691236517205 + 1
      {1, 0, 3, 6148914691236517205, 1},
      // 2^127 = (2^63 + 1)(2^64 - 2) + 2: the first digit's estimate one too large.
      {top, 0, top + 1, max64 - 1, 2},
      // 2^128 - 2^64 - 1 = (2^64 - 1)^2 + 2^64 - 2: the largest quotient.
      {max64 - 1, max64, max64, max64, max64 - 1},
      // Both digits' estimates two too large (from Python's integers).
      {0x8000000080000000, max64, 0x8000000080000001, max64, 0x8000000080000000},
      {0, 12345, 1, 12345, 0},
      {0, 12345, 12346, 0, 12345},
  };
  for (const Case& c : cases) {
    const numeric::quotient z = portable::divide(c.hi, c.lo, c.d);
    EXPECT_EQ(z.q, c.q) << c.hi << ":" << c.lo << " / " << c.d;
    EXPECT_EQ(z.r, c.r) << c.hi << ":" << c.lo << " / " << c.d;
  }
}

#if defined(__SIZEOF_INT128__)

namespace native = numeric::u128_native;

// The operands: edge patterns (zero, one, the 32-bit and 64-bit
// boundaries, alternating bits), each single bit, and pseudo-random words.
std::vector<std::uint64_t> words() {
  // values() relies on this order: it takes the first 17 entries as the edge words, so adding or
  // removing one here means changing the 17 there as well.
  std::vector<std::uint64_t> w = {0,
                                  1,
                                  2,
                                  3,
                                  0xFFFFFFFF,
                                  std::uint64_t{1} << 32,
                                  (std::uint64_t{1} << 32) + 1,
                                  top - 1,
                                  top,
                                  top + 1,
                                  max64 - 1,
                                  max64,
                                  0x5555555555555555,
                                  0xAAAAAAAAAAAAAAAA,
                                  0x0123456789ABCDEF,
                                  0xFFFFFFFF00000000,
                                  0x00000000FFFFFFFE};
  for (int k = 0; k < 64; ++k) w.push_back(std::uint64_t{1} << k);
  // The fixed starting state gives the same operands on every run, so a mismatch can be
  // reproduced; the sums and products below wrap modulo 2^64.
  std::uint64_t state = 0x9E3779B97F4A7C15;  // splitmix64
  for (int k = 0; k < 200; ++k) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    w.push_back(z ^ (z >> 31));
  }
  return w;
}

// 128-bit operands: the edge words crossed, and random pairs.
std::vector<portable::u128> values() {
  const std::vector<std::uint64_t> w = words();
  std::vector<portable::u128> v;
  // Crossing the 17 edge words gives 289 values, among them those with a zero or all-ones word on
  // either side, where carries, borrows and sign handling change.
  for (std::size_t i = 0; i < 17; ++i) {
    for (std::size_t j = 0; j < 17; ++j) v.push_back(make(w[i], w[j]));
  }
  // The 64 single bits fill an even number of places, so they pair among themselves (2^0 with 2^1
  // and so on) and the random words among themselves.
  for (std::size_t k = 17; k + 1 < w.size(); k += 2) v.push_back(make(w[k], w[k + 1]));
  // A zero high word sends countl_zero to its low-word branch and leaves the left shifts bits to
  // move across the word boundary.
  for (std::size_t k = 17; k < w.size(); ++k) v.push_back(make(0, w[k]));
  return v;
}

// Results are compared as native values, so the portable operator== does not decide them; it has
// its own check among the comparisons.
native::u128 as_native(portable::u128 x) { return native::make(x.hi, x.lo); }

TEST(U128PortableDifferential, ProductAgreesWithInt128) {
  const std::vector<std::uint64_t> w = words();
  for (const std::uint64_t a : w) {
    for (const std::uint64_t b : w) {
      ASSERT_EQ(as_native(portable::product(a, b)), native::product(a, b)) << a << " * " << b;
    }
  }
}

// Operations on one operand run once per value in the outer loop. The inner loop takes both orders
// of a pair, which sub and the two less functions need, and each value with itself, where equality
// must hold.
TEST(U128PortableDifferential, SumsAndComparisonsAgreeWithInt128) {
  const std::vector<portable::u128> v = values();
  for (const portable::u128 a : v) {
    const native::u128 na = as_native(a);
    ASSERT_EQ(as_native(portable::negate(a)), native::negate(na));
    ASSERT_EQ(as_native(portable::magnitude(a)), native::magnitude(na));
    ASSERT_EQ(portable::is_negative(a), native::is_negative(na));
    ASSERT_EQ(portable::countl_zero(a), native::countl_zero(na));
    for (const portable::u128 b : v) {
      const native::u128 nb = as_native(b);
      ASSERT_EQ(as_native(portable::add(a, b)), native::add(na, nb));
      ASSERT_EQ(as_native(portable::sub(a, b)), native::sub(na, nb));
      ASSERT_EQ(portable::less(a, b), native::less(na, nb));
      ASSERT_EQ(portable::signed_less(a, b), native::signed_less(na, nb));
      ASSERT_EQ(a == b, na == nb);
    }
  }
}

TEST(U128PortableDifferential, ShiftsAgreeWithInt128) {
  for (const portable::u128 x : values()) {
    const native::u128 nx = as_native(x);
    // The plain shifts stop at 127, as a shift of the native type by its full width of 128 is
    // undefined.
    for (unsigned count = 0; count < 128; ++count) {
      ASSERT_EQ(as_native(portable::shift_left(x, count)), native::shift_left(nx, count)) << count;
      ASSERT_EQ(as_native(portable::shift_right(x, count)), native::shift_right(nx, count))
          << count;
      ASSERT_EQ(as_native(portable::shift_right_arithmetic(x, count)),
                native::shift_right_arithmetic(nx, count))
          << count;
    }
    // Unlike the plain shifts, the jamming one accepts any count: these straddle the word boundary
    // at 64 and the full width at 128, and end with the largest 32-bit count.
    for (const std::uint32_t count : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 200u, 0xFFFFFFFFu}) {
      ASSERT_EQ(as_native(portable::shift_right_jam(x, count)), native::shift_right_jam(nx, count))
          << count;
    }
    for (std::uint32_t count = 0; count < 128; ++count) {
      ASSERT_EQ(as_native(portable::shift_right_jam(x, count)), native::shift_right_jam(nx, count))
          << count;
    }
  }
}

TEST(U128PortableDifferential, DivisionAgreesWithInt128) {
  const std::vector<std::uint64_t> w = words();
  for (const std::uint64_t d : w) {
    // Besides having no quotient, a zero divisor would give a normalizing shift of 64, the full
    // width of the word.
    if (d == 0) continue;
    for (const std::uint64_t x : w) {
      // A high word below d: a few spread over [0, d).
      for (const std::uint64_t hi : {std::uint64_t{0}, x % d, d - 1, d / 2}) {
        // The complement and the two extremes vary the low word independently of the high one,
        // which is itself derived from x in one of its four choices.
        for (const std::uint64_t lo : {x, ~x, std::uint64_t{0}, max64}) {
          const numeric::quotient z = portable::divide(hi, lo, d);
          const native::u128 n = native::make(hi, lo);
          // The reference is the compiler's own division, not native::divide. With hi < d the
          // quotient fits in 64 bits, so the cast drops nothing.
          ASSERT_EQ(z.q, static_cast<std::uint64_t>(n / d)) << hi << ":" << lo << " / " << d;
          ASSERT_EQ(z.r, static_cast<std::uint64_t>(n % d)) << hi << ":" << lo << " / " << d;
          // The native divide has code of its own, one instruction on x86-64 and a remainder from
          // low halves elsewhere, so it is held to the result just checked. On x86-64 a high word
          // not below d would raise a divide error here instead of a failed assertion.
          const numeric::quotient y = native::divide(hi, lo, d);
          ASSERT_EQ(y.q, z.q);
          ASSERT_EQ(y.r, z.r);
        }
      }
    }
  }
}

#endif

}  // namespace
