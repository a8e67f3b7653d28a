// The ticks of an axis: spacing, multiples and labels.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "svg/ticks.hpp"

namespace {

TEST(Ticks, StepIsTheSmallestRoundOneThatFits) {
  struct Case {
    double span;
    int most;
    double step;
  };
  const Case cases[] = {
      {2.71, 12, 0.25},  // 0.2 would give 14 ticks, 0.25 gives 11
      {1.0, 11, 0.1},    // exactly 11 ticks: 0, 0.1, ... 1
      {1.0, 10, 0.2},    // 0.1 would give 11
      {0.3, 12, 0.05},   // 0.025 would give 13
      {1200, 8, 200},
      {7, 3, 2.5},             // 2 would give 4 ticks
      {2.7e153, 12, 2.5e152},  // 2e152 would give 14
      {2.2e300, 12, 2e299},    // exactly 12: -1.1e300 to 1.1e300 holds -1e300 ... 1e300
      {1.7e308, 12, 2e307},    // near the largest double: 1e307 gives 18 ticks
      {0, 12, 0},              // no span, no ticks: the search must not run on
      {INFINITY, 12, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(svg::tick_step(c.span, c.most), c.step) << "span " << c.span;
  }
}

TEST(Ticks, MultiplesOfTheStepInsideTheRange) {
  const std::vector<double> got = svg::ticks(-1.38, 1.33, 0.25);
  ASSERT_EQ(got.size(), 11U);  // -1.25 to 1.25
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_DOUBLE_EQ(got[k], -1.25 + 0.25 * k);
  // Ends that are multiples themselves are kept.
  EXPECT_EQ(svg::ticks(-0.6, 0.6, 0.2).size(), 7U);
  const std::vector<double> far = svg::ticks(-1.1e300, 1.1e300, 2e299);
  ASSERT_EQ(far.size(), 11U);
  EXPECT_DOUBLE_EQ(far.front(), -1e300);
  EXPECT_DOUBLE_EQ(far.back(), 1e300);
  // More ticks than any axis has (counting them to 1e20 would not end).
  EXPECT_TRUE(svg::ticks(0, 1e20, 1).empty());
  EXPECT_TRUE(svg::ticks(0, 1, 0).empty());
}

TEST(Ticks, TextHasTheDecimalsOfTheStepAndATrueMinus) {
  struct Case {
    double value, step;
    const char* text;
  };
  const Case cases[] = {
      {-0.5, 0.25, "\u22120.50"},
      {1, 0.5, "1.0"},
      {0.075, 0.025, "0.075"},
      {400, 200, "400"},
      {-1e-17, 0.25, "0.00"},          // a zero that arithmetic left slightly negative
      {999999.75, 0.25, "999999.75"},  // the longest fixed labels
      // Steps of a millionth and below: as many decimals (a narrow view).
      {0.004683, 1e-6, "0.004683"},
      {-5e-6, 1e-6, "\u22120.000005"},
      {1.2000002, 2e-7, "1.2000002"},
      // From a step of a million: a mantissa and a power of ten.
      {3e6, 1e6, "3e6"},
      {2.5e153, 2.5e152, "2.5e153"},
      {1.25e154, 2.5e153, "1.25e154"},  // the step's 2.5 needs the second decimal
      {-7.5e152, 2.5e152, "\u22127.5e152"},
      {-1e300, 2e299, "\u22121e300"},
      {0, 2.5e152, "0"},
      {-1e137, 2.5e152, "0"},                 // zero left slightly negative, as above
      {9.9999999999999e299, 2e299, "1e300"},  // rounding carries into the exponent
      {1e300, 0.25, "1e300"},                 // a value no fixed label could hold
  };
  for (const Case& c : cases) EXPECT_EQ(svg::tick_text(c.value, c.step), c.text);
}

}  // namespace
