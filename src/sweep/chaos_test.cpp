// The chaos indicator's logarithm and its largest stretch.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "sweep/chaos.hpp"

namespace {

// log10 against mpmath at 40 digits (mpmath.log10(mpmath.mpf(v)), printed
// with nstr(..., 25)): within one unit in the last place of the double.
TEST(Chaos, Log10AgainstMpmath) {
  struct Case {
    double v;
    const char* log10;
  };
  const Case cases[] = {
      {1.0, "0"},
      {2.0, "0.3010299956639811952137389"},
      {10.0, "1"},
      {0.1, "-0.9999999999999999758918133"},  // 0.1 is a little above a tenth
      {3.0, "0.4771212547196624372950279"},
      {1e-300, "-299.999999999999999989117"},
      {1.7e308, "308.2304489213782739129134"},
      {123456.789, "5.091514977169270462670726"},
      {0.5, "-0.3010299956639811952137389"},
      {1.5, "0.176091259055681242081289"},
      {1e22, "22"},
      {7.0, "0.8450980400142568307122163"},
  };
  for (const Case& c : cases) {
    const double want = std::strtod(c.log10, nullptr);
    const double got = sweep::log10_of(c.v);
    EXPECT_LE(std::fabs(got - want), std::fabs(want) * 0x1p-52) << c.v << ": " << got;
  }
  EXPECT_EQ(sweep::log10_of(1.0), 0.0);
}

// Phi = c I grows |w| (from |w0| = 1) to c; past 2^300 Phi is scaled down
// exactly and the indicator still says log10 c; a smaller stretch after it
// does not lower the largest.
TEST(Chaos, LargestStretchAcrossScalings) {
  const double grows[] = {0x1p10, 0x1p200, 0x1p310, 0x1p100};
  sweep::Stretch stretch;
  dynamics::Variational s{};
  double largest_log = 0;  // log10 of the largest c so far, counting the scalings
  int scaled = 0;          // 2^-300 each
  for (const double c : grows) {
    for (std::size_t i = 0; i < 4; ++i) {
      for (std::size_t j = 0; j < 4; ++j)
        s[dynamics::phi(i, j)] = i == j ? std::ldexp(c, -300 * scaled) : 0.0;
    }
    stretch.take(s);
    largest_log = std::fmax(largest_log, std::log2(c) * std::log10(2.0));
    if (s[dynamics::phi(0, 0)] != std::ldexp(c, -300 * scaled)) ++scaled;  // it scaled Phi
    EXPECT_NEAR(stretch.fli(), largest_log, 1e-12 * largest_log) << c;
  }
  EXPECT_EQ(scaled, 1);  // 2^310 squared is past 2^600; the others are not
}

}  // namespace
