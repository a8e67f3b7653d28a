// The report's number format: exact strings, grouped by behaviour. Inputs
// that are not short decimals are built from their exact binary values.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "selvorin/fixed.hpp"

namespace {

using selvorin::fixed5;

struct Case {
  double value;
  const char* text;  // "%15.5f" as the report means it
};

void expect_all(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(fixed5(c->value), c->text) << "value " << c->value;
  }
}
#define EXPECT_CASES(table) expect_all(std::begin(table), std::end(table))

TEST(Fixed5, Zero) {
  const Case cases[] = {
      {0.0, "        0.00000"},
      {-0.0, "        0.00000"},       // no sign on negative zero
      {-0.000004, "        0.00000"},   // rounds to zero: no sign either
      {-0.000005, "       -0.00001"},   // the double lies just beyond the tie: not zero
      {0.000005000000000000001, "        0.00001"},
      {-0.00000500001, "       -0.00001"},
      {4.9406564584124654e-324, "        0.00000"},  // the smallest subnormal
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, RoundToEven) {
  const Case cases[] = {
      {0.015625, "        0.01562"},   // 1/64: an exact tie, 2 is even
      {0.046875, "        0.04688"},   // 3/64: an exact tie, 8 is even
      {-0.015625, "       -0.01562"},
      {1.000005, "        1.00001"},   // the double is just above the tie
      {0.000015, "        0.00002"},   // the double is above the tie
      {0.999995, "        0.99999"},   // the double is just below the tie
      {5.0 / 16384, "        0.00031"},   // 0.00030517578125: above the half
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, Carrying) {
  const Case cases[] = {
      {99999.999999, "   100000.00000"},
      {-9.999995000001, "      -10.00000"},
      {0.999996, "        1.00000"},
      {999999999.999999, "1000000000.00000"},
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, FieldWidens) {
  const Case cases[] = {
      {1.2, "        1.20000"},
      {-0.92246851458017853, "       -0.92247"},
      {123456789.0, "123456789.00000"},       // exactly 15 characters
      {-123456789.0, "-123456789.00000"},     // 16: the field widens
      {4250.70711, "     4250.70711"},
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, EighteenSignificantDigits) {
  const Case cases[] = {
      {std::ldexp(1.0, 70), "1180591620717411300000.00000"},  // 1180591620717411303424
      {12345678901234.56640625, "12345678901234.56640"},     // 4th decimal is the 18th digit
      {-98765432109876.546875, "-98765432109876.54690"},     // ...and rounds up there
      {1e18, "1000000000000000000.00000"},
      {1234567890123.456787109375, "1234567890123.45679"},   // 13 + 5 = 18 digits: all shown
      {9999999999999.99999, "10000000000000.00000"},         // the double is 1e13
      {std::ldexp(1.0, 53), "9007199254740992.00000"},       // 16 digits, 2 decimals are zeros
      {123456789012345678.0, "123456789012345680.00000"},    // the double is ...680: 18 digits
      {1.7976931348623157e308,
       "179769313486231571000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000.00000"},
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, WidthIsAParameter) {
  EXPECT_EQ(fixed5(-1.5, 0), "-1.50000");
  EXPECT_EQ(fixed5(-1.5, 10), "  -1.50000");
}

}  // namespace
