// soft_ext against the x87, bit for bit: every value, and every fault by its
// kind. Where there is no x87 the frozen table of its results stands in.
#include <cfenv>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "case.hpp"
#if defined(__SIZEOF_INT128__)
#include "cases.hpp"
#endif
#include "numeric/ext.hpp"
#include "random.hpp"
#include "software.hpp"
#include "table_line.hpp"
#include "testing/expect_fault.hpp"
#if SELVORIN_HAVE_X87
#include "x87_reference.hpp"
#endif

namespace {

using namespace numeric::cases;

// The generated cases need the compiler's 128-bit integers (32-bit targets
// have none): there the frozen table below is the check. The reference is
// the x87, where there is one.
#if defined(__SIZEOF_INT128__) && SELVORIN_HAVE_X87
// Runs every case of a level on both and reports the disagreements, the
// first few of each operation in full.
void expect_agreement(const Level& level) {
  std::map<std::string, std::uint64_t> count, wrong;
  for_each_case(level, [&](const Case& c) {
    const std::string op = info(c.op).name;
    ++count[op];
    const Outcome want = hardware(c);
    const Outcome got = software(c);
    if (got == want) return;
    if (wrong[op]++ < 5) {
      ADD_FAILURE() << "x87:      " << format_line(c, want) << "\nsoft_ext: " << format_line(c, got);
    }
  });
  std::uint64_t all = 0;
  for (const auto& [op, n] : count) {
    std::printf("  %-20s %10llu cases, %llu wrong\n", op.c_str(),
                static_cast<unsigned long long>(n), static_cast<unsigned long long>(wrong[op]));
    all += n;
  }
  std::printf("  %-20s %10llu cases\n", "all", static_cast<unsigned long long>(all));
  for (const auto& [op, n] : wrong) EXPECT_EQ(n, 0U) << op;
}

TEST(SoftExtDifferential, AgreesWithTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here; the frozen table checks instead";
  expect_agreement(core_level);
}

// The long sweep: many more random and near-halfway operands, and the run
// patterns in the crosses. Run it with --gtest_also_run_disabled_tests, or
// as the CTest test soft_ext_long_sweep (label slow) of a build configured
// with -DSELVORIN_SLOW_TESTS=ON.
TEST(SoftExtDifferential, DISABLED_AgreesWithTheX87OnTheLongSweep) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  expect_agreement(sweep_level);
}

// soft_ext borrows the hardware's double square root and conversions, for
// its estimates, and takes the double root as a result only where the exact
// remainder shows it right: its results do not depend on the hardware's
// rounding mode. (Upward, the double root of the largest significands
// rounds into the next binade.)
TEST(SoftExtDifferential, IgnoresTheHardwareRoundingMode) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  std::vector<std::pair<Case, Outcome>> roots;
  for_each_case(core_level, [&](const Case& c) {
    if (c.op == Op::sqrt || c.op == Op::root || c.op == Op::store_root) {
      roots.emplace_back(c, hardware(c));
    }
  });
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    std::size_t wrong = 0;
    for (const auto& [c, want] : roots) wrong += !(software(c) == want);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(wrong, 0U) << "rounding mode " << mode << ", of " << roots.size();
  }
}

#endif

std::vector<std::string> table_lines() {
  std::ifstream file(SELVORIN_TESTDATA "/soft_ext/x87_cases.txt");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

TEST(SoftExtTable, AgreesWithTheFrozenX87Results) {
  const std::vector<std::string> lines = table_lines();
  ASSERT_GT(lines.size(), 10000U) << "table missing or short";
  int failures = 0;
  for (const std::string& line : lines) {
    Case c;
    Outcome want;
    ASSERT_TRUE(parse_line(line, c, want)) << line;
    const Outcome got = software(c);
    if (!(got == want) && ++failures <= 10) {
      ADD_FAILURE() << "table:    " << line << "\nsoft_ext: " << format_line(c, got);
    }
  }
  EXPECT_EQ(failures, 0);
}

#if defined(__SIZEOF_INT128__) && SELVORIN_HAVE_X87
// The table is what its command makes today: same cases, same x87 results.
TEST(SoftExtTable, IsWhatTheGeneratorMakes) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "the table is made on the x87";
  const std::vector<std::string> lines = table_lines();
  std::size_t k = 0, differing = 0;
  for_each_table_case([&](const Case& c) {
    const std::string line = format_line(c, hardware(c));
    if (k >= lines.size() || lines[k] != line) ++differing;
    ++k;
  });
  EXPECT_EQ(k, lines.size());
  EXPECT_EQ(differing, 0U) << "regenerate testdata/soft_ext/x87_cases.txt with soft_ext_table";
}
#endif

// The run computes in the type its build chose: soft_ext where the build
// forced it or the target has no x87, the hardware's long double elsewhere.
// The expectation is worked out by the build files from the option and the
// target processor, apart from the macro that ext.hpp reads, so that an
// option that no longer reaches the code fails here.
TEST(SoftExtSelection, TheRunComputesInTheTypeTheBuildChose) {
  constexpr bool soft = std::is_same_v<numeric::ext, numeric::soft_ext>;
  EXPECT_EQ(soft, SELVORIN_EXPECT_SOFT_EXT != 0);
  EXPECT_EQ(!soft, (std::is_same_v<numeric::ext, long double>));
}

// Mixed expressions as the run writes them, through the operators, against
// the same expressions in long double.
TEST(SoftExtOperators, MixedExpressionsMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  using numeric::soft_ext;
  const auto same = [](soft_ext s, long double h) {
    bits80 hb;
    std::memcpy(&hb.sig, &h, 8);
    std::memcpy(&hb.sign_exp, reinterpret_cast<const unsigned char*>(&h) + 8, 2);
    return hb == bits80{s.sign_exp(), s.sig()};
  };
  Random random(7);
  for (int n = 0; n < 20000; ++n) {
    const double x = static_cast<double>(random.next() >> 11) / 9007199254740992.0 * 4 - 2;
    const double y = static_cast<double>(random.next() >> 11) / 9007199254740992.0 - 0.5;
    const auto i = static_cast<int>(random.below(2001)) - 1000;
    const volatile long double hx = x;
    EXPECT_TRUE(same(soft_ext(x) + y, hx + y)) << x << " " << y;
    EXPECT_TRUE(same(y * (soft_ext(0.5) * x), y * (0.5L * hx)));
    EXPECT_TRUE(same(soft_ext(x) * i, hx * i));
    // Doublings by a constant, as the run writes them.
    EXPECT_TRUE(same(soft_ext(x) * 2 + y, hx * 2 + y));
    EXPECT_TRUE(same(soft_ext(x) * -2 + y, hx * -2 + y));
    EXPECT_TRUE(same(y * soft_ext(2), y * static_cast<long double>(2)));
    EXPECT_TRUE(same(soft_ext(x) / 6, hx / 6));
    EXPECT_TRUE(same(soft_ext(i) / 1000 * 4.35, static_cast<long double>(i) / 1000 * 4.35));
    EXPECT_TRUE(same(sqrt(soft_ext(x * x)), std::sqrt(static_cast<long double>(x * x))));
    EXPECT_EQ(to_double(soft_ext(x) * y - i), static_cast<double>(hx * y - i));
  }
}

// A non-finite double handed to an operation on doubles is an invalid
// operation wherever it stands, also among operands large enough that the
// fast paths would take the others (the x87 reference cannot check this:
// it loads an infinity or a quiet NaN without a flag).
TEST(SoftExtDoubles, NonFiniteOperandsAreInvalid) {
  const Op ops[] = {Op::from_double, Op::root,      Op::product,      Op::half_product,
                    Op::cubed,       Op::sum,       Op::sum_twice,    Op::weighted_sum,
                    Op::store_root};
  const double large = 0x1.8p1020;  // within a few binades of the top
  for (const Op op : ops) {
    for (int k = 0; k < info(op).operands; ++k) {
      for (const double bad : {INFINITY, -INFINITY, NAN}) {
        double operand[4] = {large, large, large, large};
        operand[k] = bad;
        const auto bits = [&](int i) { return from_double_bits(operand[i]).sig; };
        const Case c{op, {0, bits(0)}, {0, bits(1)}, bits(2), bits(3)};
        EXPECT_EQ(software(c).fault, numeric::Fault::invalid) << info(op).name << " operand " << k << " " << bad;
      }
    }
  }
}

// Each fault ends the program with status 3 and exactly these bytes on
// standard error.
struct FaultCase {
  const char* what;
  double (*run)();
  const char* name;
};

volatile double zero = 0.0, one = 1.0, minus_one = -1.0, big = DBL_MAX, not_a_number = NAN;

const FaultCase fault_cases[] = {
    {"0 / 0", [] { return to_double(numeric::soft_ext(zero) / zero); }, "Stack fault"},
    {"1 / 0", [] { return to_double(numeric::soft_ext(one) / zero); }, "Divide by 0"},
    {"-1 / -0", [] { return to_double(numeric::soft_ext(minus_one) / -zero); }, "Divide by 0"},
    {"sqrt(-1)", [] { return to_double(sqrt(numeric::soft_ext(minus_one))); }, "Stack fault"},
    {"a NaN handed in", [] { return to_double(numeric::soft_ext(not_a_number)); }, "Stack fault"},
    {"an infinity handed in", [] { return to_double(numeric::soft_ext(big * 2)); }, "Stack fault"},
    // (2^1024)^16 = 2^16384, one binade past the largest extended number.
    {"overflow in the extended range",
     [] {
       numeric::soft_ext x = numeric::soft_ext(big) + big;
       for (int k = 0; k < 4; ++k) x = x * x;
       return to_double(x);
     },
     "Overflow"},
    {"overflow on rounding to double", [] { return to_double(numeric::soft_ext(big) * 2); }, "Overflow"},
    // DBL_MAX + half its last place (2^970) rounds to even: up, past the
    // largest double.
    {"a tie rounding past DBL_MAX", [] { return to_double(numeric::soft_ext(big) + 0x1p970); },
     "Overflow"},
};

TEST(SoftExtDeathTest, FaultsEndTheProgramWithTheirMessage) {
  for (const FaultCase& f : fault_cases) {
    EXPECT_FAULT(
        {
          const double d = f.run();
          std::printf("%g\n", d);
        },
        f.name)
        << f.what;
  }
}

}  // namespace
