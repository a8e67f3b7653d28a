// The fallback of bit_cast against bit patterns of IEEE doubles written out
// by hand, both ways, at run time and when compiling; and the name the code
// uses agrees with it.
#include <cstdint>

#include <gtest/gtest.h>

#include "numeric/bit_cast.hpp"

namespace {

struct Pattern {
  double value;
  std::uint64_t bits;
};

// sign | 11-bit biased exponent | 52-bit fraction
constexpr Pattern patterns[] = {
    {1.0, 0x3FF0000000000000},
    {-2.5, 0xC004000000000000},  // -1.25 2^1
    {0.0, 0},
    {-0.0, 0x8000000000000000},
    {0x1p-1074, 1},                                // the least subnormal
    {0x1.fffffffffffffp1023, 0x7FEFFFFFFFFFFFFF},  // the largest double
    {0x1p-1022, 0x0010000000000000},               // the least normal
};

TEST(BitCast, FallbackReadsTheRepresentation) {
  for (const Pattern& p : patterns) {
    EXPECT_EQ(numeric::builtin_bit_cast<std::uint64_t>(p.value), p.bits) << p.value;
    EXPECT_EQ(numeric::bit_cast<std::uint64_t>(p.value), p.bits) << p.value;
    const double back = numeric::builtin_bit_cast<double>(p.bits);
    EXPECT_EQ(numeric::bit_cast<std::uint64_t>(back), p.bits);  // -0 apart from +0 too
  }
  static_assert(numeric::builtin_bit_cast<std::uint64_t>(-2.5) == 0xC004000000000000);
  static_assert(numeric::builtin_bit_cast<double>(std::uint64_t{0x3FF8000000000000}) == 1.5);
}

}  // namespace
