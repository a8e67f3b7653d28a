// The report's number format: exact strings, grouped by behaviour. Inputs
// that are not short decimals are built from their exact binary values.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
      {-0.000004, "        0.00000"},  // rounds to zero: no sign either
      {-0.000005, "       -0.00001"},  // the double lies just beyond the tie: not zero
      {0.000005000000000000001, "        0.00001"},
      {-0.00000500001, "       -0.00001"},
      {4.9406564584124654e-324, "        0.00000"},  // the smallest subnormal
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, RoundToEven) {
  const Case cases[] = {
      {0.015625, "        0.01562"},  // 1/64: an exact tie, 2 is even
      {0.046875, "        0.04688"},  // 3/64: an exact tie, 8 is even
      {-0.015625, "       -0.01562"},
      {1.000005, "        1.00001"},     // the double is just above the tie
      {0.000015, "        0.00002"},     // the double is above the tie
      {0.999995, "        0.99999"},     // the double is just below the tie
      {5.0 / 16384, "        0.00031"},  // 0.00030517578125: above the half
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, Carrying) {
  const Case cases[] = {
      {99999.999999, "   100000.00000"},
      {-9.999995000001, "      -10.00000"},
      {0.999996, "        1.00000"},
      {999999999.999999, "1000000000.00000"},
      {9.999995, "       10.00000"},  // 9.99999500000000018...: above the tie
      {99999.999996, "   100000.00000"},
      {-99999.999995, "  -100000.00000"},  // -99999.9999950000056
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, FieldWidens) {
  const Case cases[] = {
      {1.2, "        1.20000"},           {-0.92246851458017853, "       -0.92247"},
      {123456789.0, "123456789.00000"},    // exactly 15 characters
      {-123456789.0, "-123456789.00000"},  // 16: the field widens
      {4250.70711, "     4250.70711"},
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, AroundTwoToThe40) {
  const double bound = std::ldexp(1.0, 40);  // 1099511627776
  const Case cases[] = {
      {bound, "1099511627776.00000"},
      {std::nextafter(bound, 0.0), "1099511627775.99988"},        // ...775.9998779296875
      {std::nextafter(bound, 2 * bound), "1099511627776.00024"},  // ...776.000244140625
      {-std::nextafter(bound, 0.0), "-1099511627775.99988"},
      {-bound, "-1099511627776.00000"},
  };
  EXPECT_CASES(cases);
}

TEST(Fixed5, EighteenSignificantDigits) {
  const Case cases[] = {
      {std::ldexp(1.0, 70), "1180591620717411300000.00000"},  // 1180591620717411303424
      {12345678901234.56640625, "12345678901234.56640"},      // 4th decimal is the 18th digit
      {-98765432109876.546875, "-98765432109876.54690"},      // ...and rounds up there
      {1e18, "1000000000000000000.00000"},
      {1234567890123.456787109375, "1234567890123.45679"},  // 13 + 5 = 18 digits: all shown
      {9999999999999.99999, "10000000000000.00000"},        // the double is 1e13
      {std::ldexp(1.0, 53), "9007199254740992.00000"},      // 16 digits, 2 decimals are zeros
      {123456789012345678.0, "123456789012345680.00000"},   // the double is ...680: 18 digits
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
  std::string text = "x =";
  selvorin::append_fixed5(text, -1.5, 10);
  EXPECT_EQ(text, "x =  -1.50000");
}

// Below 10^13 the report's form is the C library's "%.5f" (exactly rounded,
// ties to even, in the "C" locale the tests run in) with the sign dropped
// where every digit is zero, right-aligned in 15.
std::string c_library(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5f", value);
  std::string text(buffer);
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return text.size() < 15 ? std::string(15 - text.size(), ' ') + text : text;
}

// The values just below, at and just above a double.
void add_neighbours(std::vector<double>& values, double value) {
  values.push_back(std::nextafter(value, -1e300));
  values.push_back(value);
  values.push_back(std::nextafter(value, 1e300));
}

std::vector<double> edge_values() {
  std::vector<double> values = {0.0,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                0.000004,
                                0.000005,
                                0.00001,
                                0.000015,
                                0.999995,
                                9.999995,
                                99999.999996,
                                99999.999995,
                                999999999999.999995};
  // Halfway points between two results, n + 0.5 units of the 5th decimal.
  for (const double n : {0.0, 1.0, 2.0, 12345.0, 99999.0, 99999999.0, 109951162777599.0}) {
    add_neighbours(values, (n + 0.5) / 100000);
  }
  // k/2^6 are exact ties at the 5th decimal; k/2^n for larger n lie near them.
  for (int n = 6; n <= 20; ++n) {
    for (int k = 1; k < 200; k += 2) values.push_back(std::ldexp(k, -n));
  }
  for (int e = -1074; e <= 42; ++e) add_neighbours(values, std::ldexp(1.0, e));
  for (const double whole : {1.0, 7.0, 100000.0, 4294967296.0, 999999999999.0}) {
    add_neighbours(values, whole);
  }
  const std::size_t positive = values.size();
  for (std::size_t k = 0; k < positive; ++k) values.push_back(-values[k]);
  return values;
}

// Doubles below 2^43 (< 10^13): random bits, random magnitudes of every
// decade, and the neighbours of random halfway points.
std::vector<double> random_values() {
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<std::uint64_t> field(0, 1023 + 42), fraction(0, (1ULL << 52) - 1);
  std::uniform_int_distribution<int> decade(-6, 12);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> digits(1, 15);  // of a count of 10^-5 units, exact in a double
  std::vector<double> values;
  for (int k = 0; k < 100000; ++k) {
    const std::uint64_t sign = random() & (1ULL << 63);
    double bits_value = 0;
    const std::uint64_t bits = sign | (field(random) << 52) | fraction(random);
    std::memcpy(&bits_value, &bits, sizeof bits);
    values.push_back(bits_value);
    values.push_back((sign != 0 ? -1 : 1) * unit(random) * std::pow(10.0, decade(random)));
    const std::uint64_t units =
        random() % static_cast<std::uint64_t>(std::pow(10.0, digits(random)));
    add_neighbours(values, (static_cast<double>(units) + 0.5) / 100000);
  }
  return values;
}

void expect_c_library(const std::vector<double>& values) {
  int failures = 0;
  for (const double value : values) {
    const std::string want = c_library(value);
    const std::string got = fixed5(value);
    if (got != want && ++failures <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << value << ": got '" << got << "', want '" << want
                    << "'";
    }
  }
  EXPECT_EQ(failures, 0) << "of " << values.size() << " values";
}

TEST(Fixed5, EdgesAgreeWithTheCLibrary) { expect_c_library(edge_values()); }

TEST(Fixed5, RandomValuesAgreeWithTheCLibrary) { expect_c_library(random_values()); }

}  // namespace
