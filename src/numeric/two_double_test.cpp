// The sums and products in two doubles, exact to the bit, against the
// product and sum of the significands as 128-bit integers; the products,
// quotients and differences of two_doubles within their stated bounds of the
// exact value, in integers of any length; and the rounding test against the
// gaps between doubles that std::nextafter gives.
#include "numeric/two_double.hpp"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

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

// An exact m 2^e, m an integer of any length (sign and magnitude, 32-bit
// limbs from the lowest): the sums and products of a few doubles exactly.
class Exact {
 public:
  static Exact of(double v) {
    Exact x;
    if (v == 0) return x;
    int k;
    const double f = std::frexp(std::fabs(v), &k);  // |v| = f 2^k, f in [1/2, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    x.negative_ = v < 0;
    x.limbs_ = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)};
    x.e_ = k - 53;
    x.trim();
    return x;
  }
  static Exact of(numeric::two::two_double w) { return of(w.hi) + of(w.lo); }

  Exact magnitude() const {
    Exact x = *this;
    x.negative_ = false;
    return x;
  }
  // This times 2^k.
  Exact scaled(int k) const {
    Exact x = *this;
    x.e_ += k;
    return x;
  }
  Exact operator-() const {
    Exact x = *this;
    x.negative_ = !x.negative_ && !x.limbs_.empty();
    return x;
  }
  friend Exact operator-(const Exact& a, const Exact& b) { return a + -b; }
  friend Exact operator+(const Exact& a, const Exact& b) {
    if (a.limbs_.empty()) return b;
    if (b.limbs_.empty()) return a;
    const int e = std::min(a.e_, b.e_);
    const std::vector<std::uint32_t> ma = a.shifted(a.e_ - e), mb = b.shifted(b.e_ - e);
    Exact x;
    x.e_ = e;
    if (a.negative_ == b.negative_) {
      x.limbs_ = add(ma, mb);
      x.negative_ = a.negative_;
    } else if (compare(ma, mb) >= 0) {
      x.limbs_ = subtract(ma, mb);
      x.negative_ = a.negative_;
    } else {
      x.limbs_ = subtract(mb, ma);
      x.negative_ = b.negative_;
    }
    x.trim();
    return x;
  }
  friend Exact operator*(const Exact& a, const Exact& b) {
    Exact x;
    if (a.limbs_.empty() || b.limbs_.empty()) return x;
    x.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const std::uint64_t t = std::uint64_t{a.limbs_[i]} * b.limbs_[j] + x.limbs_[i + j] + carry;
        x.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      x.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    x.e_ = a.e_ + b.e_;
    x.negative_ = a.negative_ != b.negative_;
    x.trim();
    return x;
  }
  // |a| <= |b|.
  friend bool magnitude_at_most(const Exact& a, const Exact& b) {
    if (a.limbs_.empty()) return true;
    if (b.limbs_.empty()) return false;
    const int e = std::min(a.e_, b.e_);
    return compare(a.shifted(a.e_ - e), b.shifted(b.e_ - e)) <= 0;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    if (limbs_.empty()) negative_ = false;
  }
  // The magnitude times 2^k, k >= 0.
  std::vector<std::uint32_t> shifted(int k) const {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(k / 32), 0);
    const int bits = k % 32;
    std::uint32_t carry = 0;
    for (const std::uint32_t limb : limbs_) {
      out.push_back(bits == 0 ? limb : limb << bits | carry);
      carry = bits == 0 ? 0 : limb >> (32 - bits);
    }
    out.push_back(carry);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
  }
  static int compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t k = a.size(); k-- > 0;) {
      if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    }
    return 0;
  }
  static std::vector<std::uint32_t> add(const std::vector<std::uint32_t>& a,
                                        const std::vector<std::uint32_t>& b) {
    std::vector<std::uint32_t> out(std::max(a.size(), b.size()) + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k + 1 < out.size(); ++k) {
      const std::uint64_t t =
          std::uint64_t{k < a.size() ? a[k] : 0} + (k < b.size() ? b[k] : 0) + carry;
      out[k] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    out.back() = static_cast<std::uint32_t>(carry);
    return out;
  }
  // a - b, a >= b.
  static std::vector<std::uint32_t> subtract(const std::vector<std::uint32_t>& a,
                                             const std::vector<std::uint32_t>& b) {
    std::vector<std::uint32_t> out(a.size(), 0);
    std::int64_t borrow = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      std::int64_t t = std::int64_t{a[k]} - (k < b.size() ? b[k] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      out[k] = static_cast<std::uint32_t>(t);
    }
    return out;
  }

  bool negative_ = false;
  std::vector<std::uint32_t> limbs_;
  int e_ = 0;
};

// |got - want| <= 2^-bits of `of` (a magnitude).
bool within(const Exact& got, const Exact& want, const Exact& of, int bits) {
  return magnitude_at_most(got - want, of.scaled(-bits));
}

// A two_double as the estimates make them: hi, and lo at most half an ulp
// of hi (any value within, or a few of its low bits).
numeric::two::two_double random_two(std::mt19937_64& bits, int low_exponent, int high_exponent) {
  const double hi = random_double(bits, low_exponent, high_exponent);
  int k;
  std::frexp(hi, &k);
  double lo = random_double(bits, k - 55, k - 54);  // below half an ulp of hi
  if (bits() % 5 == 0) lo = 0;
  if (bits() % 7 == 0) lo = std::ldexp(bits() & 1 ? 1.0 : -1.0, k - 54);  // half an ulp
  return {hi, lo};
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

// times, cube, over and difference within the bounds their comments state,
// against the exact product, quotient and difference of the same two_doubles.
TEST(TwoDouble, TimesWithinItsBounds) {
  std::mt19937_64 bits(1208);
  for (int k = 0; k < 20000; ++k) {
    const numeric::two::two_double a = random_two(bits, -300, 300);
    const numeric::two::two_double b = random_two(bits, -300, 300);
    const double d = k % 7 == 0 ? edge_double(bits, k % 41 - 20) : random_double(bits, -300, 300);
    const Exact one = Exact::of(a) * Exact::of(d);
    ASSERT_TRUE(within(Exact::of(numeric::two::times(a, d)), one, one.magnitude(), 104))
        << std::hexfloat << a.hi << " + " << a.lo << " times " << d;
    const Exact two = Exact::of(a) * Exact::of(b);
    ASSERT_TRUE(within(Exact::of(numeric::two::times(a, b)), two, two.magnitude(), 102))
        << std::hexfloat << a.hi << " + " << a.lo << " times " << b.hi << " + " << b.lo;
    const Exact cubed = Exact::of(d) * Exact::of(d) * Exact::of(d);
    ASSERT_TRUE(within(Exact::of(numeric::two::cube(d)), cubed, cubed.magnitude(), 103))
        << std::hexfloat << d << " cubed";
  }
}

// q within 2^-100 of n / d: |q d - n| <= 2^-100 |n|, d exact and not zero.
TEST(TwoDouble, OverWithinItsBound) {
  std::mt19937_64 bits(1209);
  for (int k = 0; k < 20000; ++k) {
    const numeric::two::two_double n = random_two(bits, -300, 300);
    const numeric::two::two_double d =
        k % 3 == 0 ? numeric::two::cube(random_double(bits, -90, 90)) : random_two(bits, -300, 300);
    const numeric::two::two_double q = numeric::two::over(n, d);
    const Exact exact_n = Exact::of(n);
    ASSERT_TRUE(within(Exact::of(q) * Exact::of(d), exact_n, exact_n.magnitude(), 100))
        << std::hexfloat << n.hi << " + " << n.lo << " over " << d.hi << " + " << d.lo;
    // A double numerator, as the accelerations' pulls have it.
    const double m = random_double(bits, -300, 300);
    const Exact exact_m = Exact::of(m);
    ASSERT_TRUE(within(Exact::of(numeric::two::over(m, d)) * Exact::of(d), exact_m,
                       exact_m.magnitude(), 100))
        << std::hexfloat << m << " over " << d.hi << " + " << d.lo;
  }
}

// a - b - c within 2^-100 of |a| + |b| + |c|, however the terms cancel, and
// normalized: |lo| at most half the gap above |hi|.
TEST(TwoDouble, DifferenceWithinItsBoundAndNormalized) {
  std::mt19937_64 bits(1210);
  for (int k = 0; k < 20000; ++k) {
    const numeric::two::two_double a = random_two(bits, -200, 200);
    numeric::two::two_double b = random_two(bits, -200, 200);
    numeric::two::two_double c = random_two(bits, -200, 200);
    // Cancelling: b near a, or b + c near a, to the last bits of their low
    // parts.
    if (k % 3 == 0) b = {a.hi * (1 - std::ldexp(1.0, -static_cast<int>(bits() % 60))), a.lo / 3};
    if (k % 5 == 0) {
      const double part = a.hi * std::ldexp(1.0, -static_cast<int>(bits() % 40) - 1);
      b = {a.hi - part, a.lo * 0.5};
      c = {part, a.lo * 0.25};
    }
    if (k % 11 == 0) b = a, c = {0.0, 0.0};  // to zero
    const numeric::two::two_double r = numeric::two::difference(a, b, c);
    const Exact want = Exact::of(a) - Exact::of(b) - Exact::of(c);
    const Exact sizes =
        Exact::of(a).magnitude() + Exact::of(b).magnitude() + Exact::of(c).magnitude();
    ASSERT_TRUE(within(Exact::of(r), want, sizes, 100))
        << std::hexfloat << a.hi << " + " << a.lo << " - " << b.hi << " + " << b.lo << " - " << c.hi
        << " + " << c.lo;
    const double gap_above = std::nextafter(std::fabs(r.hi), INFINITY) - std::fabs(r.hi);
    ASSERT_LE(std::fabs(r.lo), gap_above / 2) << std::hexfloat << r.hi << " + " << r.lo;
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
