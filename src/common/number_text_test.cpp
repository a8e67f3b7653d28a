/*
 * These tests hold both sets of number functions, `common::` and `common::fallback::`, against
 * printf, strtod, each other and two tables of exact answers. Most run one loop over the two sets,
 * so a case added once is checked on both. `sample()` supplies the doubles, `text_of` and
 * `printed` turn them into strings, and `bits` compares results by representation. The table tests
 * read their rows through `table()` from the testdata directory, so they need those files at run
 * time.
 */
#include "common/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Results are compared by bit pattern because == calls 0.0 and -0.0 equal, and a lost minus sign
// would then go unnoticed.
std::uint64_t bits(double value) {
  std::uint64_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// The inverse of `bits`. A pattern may be an infinity or a NaN, so `sample()` filters what it gets
// from here.
double from_bits(std::uint64_t b) {
  double value;
  std::memcpy(&value, &b, sizeof value);
  return value;
}

using Format = std::to_chars_result (*)(char*, char*, double, int);

// A constant rather than a macro, so that a test can skip itself at run time. Code that names the
// floating-point std::to_chars still needs the #if, since it would not compile without the
// library's support.
constexpr bool have_std_forms =
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    true;
#else
    false;
#endif

std::string text_of(std::to_chars_result (*format)(char*, char*, double), double value) {
  // The longest shortest form has 24 characters, as in "-2.2250738585072014e-308", so 64 are
  // plenty.
  char buffer[64];
  const auto written = format(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(written.ec, std::errc());
  // to_chars writes no terminating null, so the string is built from the end pointer it returns.
  return std::string(buffer, written.ptr);
}

std::string text_of(Format format, double value, int precision) {
  // Room for the widest fixed text asked for here: the largest double has 309 digits before the
  // point, and with a sign, the point and 17 places that makes 328 characters.
  char buffer[512];
  const auto written = format(buffer, buffer + sizeof buffer, value, precision);
  EXPECT_EQ(written.ec, std::errc());
  return std::string(buffer, written.ptr);
}

// The formats passed in use "%.*", which takes the precision as an int ahead of the value; hence
// the order of the arguments to snprintf.
std::string printed(const char* format, int precision, double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, precision, value);
  return buffer;
}

// Doubles of every kind: the edges, then random bit patterns (all exponents)
// and random values of the report's sizes.
std::vector<double> sample() {
  // The last literal is 2^53 + 1, halfway between two doubles, and is stored as 9007199254740992.
  // The double after 1.0 needs all 17 digits, "1.0000000000000002".
  std::vector<double> values = {0.0,
                                -0.0,
                                1.2,
                                -1.04935751,
                                1.0 / 82.45,
                                0.1,
                                100,
                                1e21,
                                2.5e153,
                                123456.000005,
                                0.000005,
                                0.000015,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::nextafter(1.0, 2.0),
                                std::nextafter(1.0, 0.0),
                                0x1p-1022 * 3,
                                9007199254740993.0};
  // The seed is fixed, so a failing bit pattern comes up again on the next run.
  std::mt19937_64 random(20261225);
  for (int k = 0; k < 2000; ++k) {
    const double value = from_bits(random());
    // About one random pattern in 2048 has all exponent bits set and is an infinity or a NaN;
    // these are dropped.
    if (std::isfinite(value)) values.push_back(value);
  }
  std::uniform_real_distribution<double> report_sized(-3.0, 3.0);
  for (int k = 0; k < 2000; ++k) values.push_back(report_sized(random));
  return values;
}

// The formatting functions, both ways, against printf and each other.
TEST(NumberText, FixedScientificAndGeneralAreThoseOfPrintf) {
  for (const double value : sample()) {
    // At five places 0.000005 and 0.000015 look like ties, but the stored binary value is a little
    // off the decimal one, and that exact value must decide the rounding.
    for (const int places : {0, 5, 17}) {
      EXPECT_EQ(text_of(common::fallback::format_fixed, value, places),
                printed("%.*f", places, value));
      EXPECT_EQ(text_of(common::format_fixed, value, places), printed("%.*f", places, value));
      EXPECT_EQ(text_of(common::format_scientific, value, places),
                text_of(common::fallback::format_scientific, value, places));
    }
    for (const int digits : {1, 6, 17}) {
      EXPECT_EQ(text_of(common::format_general, value, digits),
                text_of(common::fallback::format_general, value, digits));
    }
  }
}

TEST(NumberText, StandardAndFallbackFormsAgree) {
  // GTEST_SKIP returns from the test, which is then reported as skipped rather than passed.
  if (!have_std_forms) GTEST_SKIP() << "no floating-point std::to_chars here";
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  for (const double value : sample()) {
    char buffer[512];
    const auto fixed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    EXPECT_EQ(text_of(common::fallback::format_fixed, value, 5), std::string(buffer, fixed.ptr));
    const auto sci =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 17);
    EXPECT_EQ(text_of(common::fallback::format_scientific, value, 17),
              std::string(buffer, sci.ptr));
    // The shortest form is not compared with a plain std::to_chars, which chooses the shorter
    // notation and writes 100 as "100", where `format_shortest` gives "1e+02".
    EXPECT_EQ(text_of(common::fallback::format_shortest, value),
              text_of(common::format_shortest, value));
  }
#endif
}

// The shortest form reads back as the same double, and one digit fewer does
// not; the CSV relies on both.
TEST(NumberText, ShortestFormIsShortestAndReadsBack) {
  for (const auto format : {common::format_shortest, common::fallback::format_shortest}) {
    for (const double value : sample()) {
      const std::string text = text_of(format, value);
      const double back = std::strtod(text.c_str(), nullptr);
      EXPECT_EQ(bits(back), bits(value)) << text;
      int digits = 1;
      // Finds the least precision whose "%g" text is the one given. For 1.2, one digit prints "1"
      // and two print "1.2", so `digits` ends at 2.
      while (printed("%.*g", digits, value) != text) {
        // A text that no precision up to 17 produces ends the test here; without this the loop
        // would not stop.
        ASSERT_LT(digits, 17) << text;
        ++digits;
      }
      // One digit has nothing shorter: printf takes "%.0g" as "%.1g", so the same text would come
      // back and the check would fail.
      if (digits > 1) {
        const std::string shorter = printed("%.*g", digits - 1, value);
        EXPECT_NE(std::strtod(shorter.c_str(), nullptr), value) << shorter;
      }
    }
  }
}

TEST(NumberText, ShortestFormsOfKnownValues) {
  struct Case {
    double value;
    std::string_view text;
  };
  // 100 becomes "1e+02" because precision 1 already reads back, and "%g" turns to an exponent once
  // the decimal exponent, here 2, reaches the precision.
  const Case cases[] = {
      {0.1, "0.1"},
      {1.2, "1.2"},
      {-1.04935751, "-1.04935751"},
      {2.0 / 3, "0.6666666666666666"},
      {100, "1e+02"},
      {1e21, "1e+21"},
      {-0.0, "-0"},
      {5e-324, "5e-324"},
      {1.0 / 3, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(common::format_shortest, c.value), c.text);
    EXPECT_EQ(text_of(common::fallback::format_shortest, c.value), c.text);
  }
}

// One text and the outcome expected of both readers. `used` is not checked where `ec` is
// invalid_argument.
struct ReadCase {
  std::string_view text;
  std::errc ec;
  std::size_t used;  // characters read
  double value;      // when ec is success; 42 (untouched) otherwise
};

TEST(NumberText, ReadingMatchesFromChars) {
  const double inf = std::numeric_limits<double>::infinity();
  // An exponent without digits is left unread, so "1e+" uses one character. "0x10" stops after the
  // 0, though strtod alone would read 16. "4e-320" is subnormal but not zero and must succeed,
  // even if strtod sets ERANGE for it, while "1e-400" rounds to zero and is refused.
  const ReadCase cases[] = {
      {"1.2", std::errc(), 3, 1.2},
      {"-1.04935751", std::errc(), 11, -1.04935751},
      {"0.012277471", std::errc(), 11, 0.012277471},
      {"1e-5", std::errc(), 4, 1e-5},
      {".5", std::errc(), 2, 0.5},
      {"5.", std::errc(), 2, 5.0},
      {"1.2.3", std::errc(), 3, 1.2},
      {"1e", std::errc(), 1, 1.0},
      {"1e+", std::errc(), 1, 1.0},
      {"0x10", std::errc(), 1, 0.0},
      {"4e-320", std::errc(), 6, 4e-320},
      {"inf", std::errc(), 3, inf},
      {"-infinity", std::errc(), 9, -inf},
      {"1e400", std::errc::result_out_of_range, 5, 42},
      {"-1e400", std::errc::result_out_of_range, 6, 42},
      {"1e-400", std::errc::result_out_of_range, 6, 42},
      {" 1", std::errc::invalid_argument, 0, 42},
      {"+1", std::errc::invalid_argument, 0, 42},
      {"-", std::errc::invalid_argument, 0, 42},
      {"", std::errc::invalid_argument, 0, 42},
      {"x", std::errc::invalid_argument, 0, 42},
  };
  for (const auto read : {common::read_double, common::fallback::read_double}) {
    for (const ReadCase& c : cases) {
      // Preset to the 42 that the failing cases expect, so a reader that writes to `value` on
      // failure is caught.
      double value = 42;
      const auto got = read(c.text.data(), c.text.data() + c.text.size(), value);
      EXPECT_EQ(got.ec, c.ec) << c.text;
      // from_chars leaves the end unspecified for an invalid text.
      if (c.ec != std::errc::invalid_argument) {
        EXPECT_EQ(static_cast<std::size_t>(got.ptr - c.text.data()), c.used) << c.text;
      }
      EXPECT_EQ(bits(value), bits(c.value)) << c.text;
    }
  }
}

// The reading stops at the end of the range, not at the end of the string.
TEST(NumberText, ReadingStaysInsideTheRange) {
  const std::string_view text = "1.25e3";
  for (const auto read : {common::read_double, common::fallback::read_double}) {
    double value = 0;
    // The range holds "1.25" and the "e3" lies just past it; a reader that ran on would return
    // 1250.
    const auto got = read(text.data(), text.data() + 4, value);
    EXPECT_EQ(got.ec, std::errc());
    EXPECT_EQ(value, 1.25);
  }
}

TEST(NumberText, ReadingRoundTripsEveryShortestForm) {
  for (const double value : sample()) {
    // One text goes to both readers, so a difference between them comes from the reading and not
    // from the formatting.
    const std::string text = text_of(common::fallback::format_shortest, value);
    double standard = 0;
    double fallback = 0;
    common::read_double(text.data(), text.data() + text.size(), standard);
    common::fallback::read_double(text.data(), text.data() + text.size(), fallback);
    EXPECT_EQ(bits(standard), bits(value));
    EXPECT_EQ(bits(fallback), bits(value));
  }
}

// The rows of a table of testdata/number_text as pairs of fields.
std::vector<std::pair<std::string, std::string>> table(const char* name) {
  std::ifstream file(std::string(SELVORIN_TESTDATA "/number_text/") + name);
  // A missing file does not stop the test here, but gives no rows, which the callers' checks on
  // the row count also report.
  EXPECT_TRUE(file.is_open()) << name;
  std::vector<std::pair<std::string, std::string>> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    // The split is at the first blank, so the second field may hold more of them. A line without a
    // blank gives the whole line twice, since npos + 1 wraps to 0.
    rows.emplace_back(line.substr(0, blank), line.substr(blank + 1));
  }
  return rows;
}

// Decimals read as Python's float() reads them: halfway points between
// doubles, a hair either side, 16- and 17-digit numbers of every size
// (libstdc++ 12's from_chars on i686 is one ulp off for some), the edges
// of the range.
TEST(NumberText, ReadingMatchesAnExactTable) {
  const auto rows = table("decimals.txt");
  // Guards against an empty or cut-off table, with which the loops below would pass without
  // testing much.
  EXPECT_GT(rows.size(), 4000U);
  for (const auto read : {common::read_double, common::fallback::read_double}) {
    int wrong = 0;
    for (const auto& [text, want] : rows) {
      double value = 42;
      const auto got = read(text.data(), text.data() + text.size(), value);
      // A row is right when the whole text was used and either the second field is "out" and the
      // 42 is untouched, or that field is the result's bit pattern in hexadecimal, such as
      // 3ff0000000000000 for 1.0.
      const bool right =
          got.ptr == text.data() + text.size() &&
          (want == "out"
               ? got.ec == std::errc::result_out_of_range && bits(value) == bits(42)
               : got.ec == std::errc() && bits(value) == std::strtoull(want.c_str(), nullptr, 16));
      // Each wrong row is counted but only the first is printed, so that a broken reader does not
      // flood the log with thousands of lines.
      if (!right && wrong++ == 0) {
        ADD_FAILURE() << "first wrong: " << text.substr(0, 60) << " read as " << std::hex
                      << bits(value) << ", not " << want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The shortest form as Python's '%.{p}g' with the least p that reads back.
TEST(NumberText, ShortestFormMatchesAnExactTable) {
  const auto rows = table("shortest.txt");
  EXPECT_GT(rows.size(), 5000U);
  for (const auto format : {common::format_shortest, common::fallback::format_shortest}) {
    for (const auto& [hex, want] : rows) {
      // Here the first field is the double, as its bit pattern in hexadecimal, and the second the
      // text expected.
      const double value = from_bits(std::strtoull(hex.c_str(), nullptr, 16));
      EXPECT_EQ(text_of(format, value), want) << hex;
    }
  }
}

#if defined(__GLIBC__)
// A large random table against glibc's strtod, which reads exactly: 16- and
// 17-digit decimals with exponents over the whole range, large ones most.
TEST(NumberText, ReadingMatchesStrtodOnALargeRandomTable) {
  std::mt19937_64 random(20270104);
  int wrong = 0;
  for (int k = 0; k < 200000; ++k) {
    const int digits = 16 + static_cast<int>(random() % 2);
    // Half the exponents are drawn from 0 to 649 and half from 200 to 307; for odd `k` 340 is then
    // taken off. This gives normal values as well as overflow and underflow at both ends.
    const int exponent =
        static_cast<int>(random() % 2 == 0 ? random() % 650 : 200 + random() % 108) -
        (k % 2 == 0 ? 0 : 340);
    char text[64];
    // Zero padding keeps the fraction's leading zeros: at width 15 a 5 is written as
    // 000000000000005, not as 5 tenths.
    std::snprintf(text, sizeof text, "%llu.%0*llue%d",
                  static_cast<unsigned long long>(1 + random() % 9), digits - 1,
                  static_cast<unsigned long long>(random() % 10000000000000000ULL), exponent);
    const std::string_view t(text);
    double value = 0;
    const auto got = common::read_double(t.data(), t.data() + t.size(), value);
    errno = 0;
    const double want = std::strtod(text, nullptr);
    // The first digit is 1 to 9, so a zero from strtod means underflow, and `read_double` must
    // refuse it just as it refuses an overflow.
    if (std::isinf(want) || want == 0) {
      wrong += got.ec != std::errc::result_out_of_range;
    } else if (got.ec != std::errc() || bits(value) != bits(want)) {
      if (wrong++ == 0) ADD_FAILURE() << "first wrong: " << text;
    }
  }
  EXPECT_EQ(wrong, 0);
}
#endif

TEST(NumberText, TooSmallABufferIsRefused) {
  // "123.50" needs six characters, two more than there are.
  char buffer[4];
  for (const Format format : {common::format_fixed, common::fallback::format_fixed}) {
    EXPECT_EQ(format(buffer, buffer + sizeof buffer, 123.5, 2).ec, std::errc::value_too_large);
  }
}

}  // namespace
