// The sums and products in two doubles, exact to the bit, against the
// product and sum of the significands as 128-bit integers; and the rounding
// test against the gaps between doubles that std::nextafter gives.
#include "numeric/two_double.hpp"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "numeric/double_bits.hpp"
#include "numeric/u128.hpp"

namespace {

using numeric::u128;
namespace wide = numeric::wide;

// A nonzero normal double as m 2^e, m odd and |m| < 2^53.
struct Scaled {
  std::int64_t m;
  int e;
};
Scaled scaled(double v) {
  const numeric::double_bits d(v);
  const int zeros = std::countr_zero(d.sig53());
  const auto m = static_cast<std::int64_t>(d.sig53() >> zeros);
  return {d.sign() ? -m : m, static_cast<int>(d.biased_exponent()) - 1075 + zeros};
}

// m 2^(e - scale) as a 128-bit two's complement integer (e >= scale).
u128 at_scale(Scaled v, int scale) {
  const u128 magnitude =
      wide::shift_left(wide::widen(static_cast<std::uint64_t>(v.m < 0 ? -v.m : v.m)),
                       static_cast<unsigned>(v.e - scale));
  return v.m < 0 ? wide::negate(magnitude) : magnitude;
}

// hi + lo as an integer at the scale, lo possibly zero.
u128 sum_at_scale(numeric::two::two_double w, int scale) {
  const u128 hi = at_scale(scaled(w.hi), scale);
  return w.lo == 0 ? hi : wide::add(hi, at_scale(scaled(w.lo), scale));
}

double random_double(std::mt19937_64& bits, int low_exponent, int high_exponent) {
  const std::uint64_t fraction = bits() >> 12;
  const auto exponent = std::uniform_int_distribution<int>(low_exponent, high_exponent)(bits);
  const double v = std::ldexp(1.0 + static_cast<double>(fraction) * 0x1p-52, exponent);
  return bits() & 1 ? -v : v;
}

// Significands of all ones and of the integer bit alone, where splits and
// carries are at their longest.
double edge_double(std::mt19937_64& bits, int exponent) {
  const double v = bits() & 1 ? std::ldexp(2 - 0x1p-52, exponent) : std::ldexp(1.0, exponent);
  return bits() & 2 ? -v : v;
}

TEST(TwoDouble, ProductsAreExact) {
  std::mt19937_64 bits(1206);
  for (int k = 0; k < 200000; ++k) {
    const double a = k % 7 == 0 ? edge_double(bits, k % 41 - 20) : random_double(bits, -400, 400);
    const double b = k % 5 == 0 ? edge_double(bits, k % 37 - 18) : random_double(bits, -400, 400);
    const numeric::two::two_double p = numeric::two::exact_product(a, b);
    ASSERT_EQ(p.hi, a * b);
    const Scaled sa = scaled(a), sb = scaled(b);
    // The product's bits, its rounding's and its error's lie at or above
    // 2^(ea + eb).
    const int scale = sa.e + sb.e;
    const u128 product = wide::product(static_cast<std::uint64_t>(sa.m < 0 ? -sa.m : sa.m),
                                       static_cast<std::uint64_t>(sb.m < 0 ? -sb.m : sb.m));
    const u128 want = (sa.m < 0) != (sb.m < 0) ? wide::negate(product) : product;
    ASSERT_TRUE(sum_at_scale(p, scale) == want)
        << std::hexfloat << a << " * " << b << " = " << p.hi << " + " << p.lo;
  }
}

TEST(TwoDouble, SumsAreExact) {
  std::mt19937_64 bits(1207);
  for (int k = 0; k < 200000; ++k) {
    const int e = std::uniform_int_distribution<int>(-300, 300)(bits);
    const int apart = std::uniform_int_distribution<int>(-58, 58)(bits);
    double a = k % 7 == 0 ? edge_double(bits, e) : random_double(bits, e, e);
    double b =
        k % 5 == 0 ? edge_double(bits, e + apart) : random_double(bits, e + apart, e + apart);
    if (k % 11 == 0) b = -a;                       // cancels to zero
    if (k % 13 == 0) b = -std::nextafter(a, 0.0);  // cancels to one place
    const numeric::two::two_double s = numeric::two::exact_sum(a, b);
    ASSERT_EQ(s.hi, a + b);
    const Scaled sa = scaled(a), sb = scaled(b);
    const int scale = std::min(sa.e, sb.e);  // both sums' bits lie at or above it
    const u128 want = wide::add(at_scale(sa, scale), at_scale(sb, scale));
    const u128 got = s.hi == 0 ? u128{} : sum_at_scale(s, scale);
    ASSERT_TRUE(got == want) << std::hexfloat << a << " + " << b << " = " << s.hi << " + " << s.lo;
  }
}

// Whether every value within `bound` of hi + lo rounds to hi, worked out from
// the gaps to hi's neighbours: settles exactly when |lo| + bound is below half
// of the smaller gap.
TEST(TwoDouble, SettlesRoundingOnlyWithinHalfTheGap) {
  struct Case {
    double hi;
    bool expected_at_all;  // false where hi is no normal double
  };
  const Case cases[] = {{1.0, true},       {1.5, true},          {-3.0, true}, {0x1p-1021, true},
                        {DBL_MAX, true},   {-0x1.fffp500, true}, {0.0, false}, {0x1p-1030, false},
                        {INFINITY, false}, {NAN, false}};
  for (const Case& c : cases) {
    const double magnitude = std::fabs(c.hi);
    const double half_gap =
        c.expected_at_all ? (magnitude - std::nextafter(magnitude, 0.0)) / 2 : 0.0;
    for (const double fraction : {0.0, 0.25, 0.5, 0.999, 1.0, 1.5}) {
      for (const double sign : {1.0, -1.0}) {
        const double lo = sign * fraction * half_gap;
        const double bound = half_gap / 64;
        const bool settles = numeric::two::settles_rounding({c.hi, lo}, bound);
        const bool expected = c.expected_at_all && std::fabs(lo) + bound < half_gap;
        EXPECT_EQ(settles, expected) << std::hexfloat << c.hi << " lo " << lo;
      }
    }
  }
}

TEST(TwoDouble, MagnitudeWithinReadsTheBits) {
  EXPECT_TRUE(numeric::two::magnitude_within(-0x1p80, 0x1p-80, 0x1p80));
  EXPECT_FALSE(numeric::two::magnitude_within(std::nextafter(0x1p80, 1e300), 0x1p-80, 0x1p80));
  EXPECT_FALSE(numeric::two::magnitude_within(std::nextafter(0x1p-80, 0.0), 0x1p-80, 0x1p80));
  EXPECT_TRUE(numeric::two::magnitude_within(-0.0, 0.0, 1.0));
  EXPECT_FALSE(numeric::two::magnitude_within(NAN, 0.0, DBL_MAX));
  EXPECT_FALSE(numeric::two::magnitude_within(-INFINITY, 0.0, DBL_MAX));
  EXPECT_TRUE(numeric::two::magnitude_within(INFINITY, 0.0, INFINITY));
}

}  // namespace
