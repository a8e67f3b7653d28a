// The picture's numbers in words: every value the reader accepts labelled
// as what it is.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "plot/label_text.hpp"

namespace {

TEST(LabelText, WholeNumbersWithCommasAndATrueMinus) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.4, "0"},  // rounds to zero: no sign
      {999.5, "1,000"},
      {4000, "4,000"},
      {238000, "238,000"},
      {8250.71, "8,251"},
      {-123456,
       "\u2212"
       "123,456"},  // was "-,123,456"
      {-1000,
       "\u2212"
       "1,000"},
      {999999999999.4, "999,999,999,999"},  // the longest with commas
      // From 1e12 on: the fewest digits that read back, as the tick labels write them.
      {1e12, "1e12"},
      {99999999999999999999.0, "1e20"},  // was "-9,223,372,036,854,775,808"
      {123456789012345678901.0, "1.2345678901234568e20"},
      {-2.5e153,
       "\u2212"
       "2.5e153"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {NAN, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(plot::with_commas(c.value), c.text) << c.value;
}

TEST(LabelText, DecimalsUpToTheExponentForm) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {6.3597, 2, "6.36"},
      {-0.004, 2, "0.00"},
      {-20.58, 2,
       "\u2212"
       "20.58"},
      {999999999999.99, 2, "999999999999.99"},
      {4.35e299, 2, "4.35e299"},  // was cut at 64 characters
  };
  for (const Case& c : cases) EXPECT_EQ(plot::decimal_text(c.value, c.decimals), c.text);
}

// A start as the legend names it: the fewest digits that read back, as
// Python's repr writes them.
TEST(LabelText, ShortestFormOfAStart) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.994, "0.994"},
      {-2.00158510637908252240537862224,
       "\u2212"
       "2.0015851063790824"},
      {1.2, "1.2"},
      {0, "0"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-5, "1e-05"},
      {-0.01212856276531231,
       "\u2212"
       "0.01212856276531231"},
  };
  for (const Case& c : cases) EXPECT_EQ(plot::shortest_text(c.value), c.text) << c.value;
}

// Every label reads back: the whole number nearest the value, or in the
// exponent form the value itself.
TEST(LabelText, ReadsBackAsTheValue) {
  for (int e = -3; e <= 308; ++e) {
    for (const double m : {1.0, 1.234567890123, 9.87654321, -3.14159265358979}) {
      const double value = m * std::pow(10.0, e);
      if (!std::isfinite(value)) continue;
      std::string text = plot::with_commas(value);
      std::string plain;
      for (std::size_t k = 0; k < text.size(); ++k) {
        if (text.compare(k, 3, "\u2212") == 0)
          plain += '-', k += 2;
        else if (text[k] != ',')
          plain += text[k];
      }
      const double back = std::strtod(plain.c_str(), nullptr);
      const double expected =
          std::fabs(value) < plot::largest_plain_label ? std::round(value) : value;
      EXPECT_EQ(back, expected + 0.0) << text << " for " << value;
      EXPECT_LE(text.size(), 28U) << text;
    }
  }
}

}  // namespace
