// soft_ext against the x87, bit for bit: every value, and every fault by its
// kind. Where there is no x87 the frozen table of its results stands in.
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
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
#include "numeric/bit_cast.hpp"
#include "numeric/ext.hpp"
#include "random.hpp"
#include "software.hpp"
#include "table_line.hpp"
#include "testing/double_traps.hpp"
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
      ADD_FAILURE() << "x87:      " << format_line(c, want)
                    << "\nsoft_ext: " << format_line(c, got);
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

// The square of an extended value rounded to double, as the run squares a
// difference of coordinates, against the x87's two steps, for every case of
// a rounding to double: near halfway points, carries into the next binade,
// results that overflow, come out subnormal or zero, and zeros.
TEST(SoftExtDoubles, SquaresOfRoundedValuesMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  std::size_t wrong = 0, count = 0;
  for_each_case(core_level, [&](const Case& c) {
    if (c.op != Op::to_double) return;
    ++count;
    const Outcome rounded = hardware(c);
    const Outcome want =
        rounded.fault ? rounded
                      : hardware(Case{Op::product, {0, rounded.value.sig}, {0, rounded.value.sig}});
    Outcome got;
    const numeric::soft_ext z =
        numeric::soft::squared_rounded_sum(numeric::soft_ext::from_bits(c.a.sign_exp, c.a.sig),
                                           [&got](numeric::Fault kind) { got.fault = kind; });
    if (!got.fault) got.value = {z.sign_exp(), z.sig()};
    if (!(got == want) && wrong++ < 5) ADD_FAILURE() << "square of " << format_line(c, want);
  });
  EXPECT_EQ(wrong, 0U) << "of " << count;
}

// Sums of two squares of doubles rounded to double, as the run sums a
// distance's squares: every pair of a table of doubles (zeros of both
// signs, subnormals, the ends of the range, whose squares overflow the
// double, values whose squares are binades or far apart) and random pairs,
// against the x87's three steps.
TEST(SoftExtDoubles, SumsOfSquaresMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  Random random(0x5053);
  std::vector<double> doubles = {0.0, -0.0,    0x1p-1074, -0x1.8p-1040, DBL_MIN, 0x1p-600, -1.0,
                                 1.2, 0x1p-33, 0x1p33,    -0x1p511,     0x1p512, DBL_MAX};
  for (int n = 0; n < 40; ++n) {
    // Exponents near 1 (squares near each other) or anywhere in the range.
    const std::uint64_t e = n % 2 == 0 ? 1013 + random.below(20) : 1 + random.below(2046);
    doubles.push_back(numeric::bit_cast<double>(double_bits(n % 3 == 0, e, random.runs() >> 12)));
  }
  for (const double a : doubles) {
    for (const double b : doubles) {
      const auto square = [](double x) {
        const numeric::soft_ext z = numeric::soft::product(x, x, numeric::soft::die_on_fault{});
        return bits80{z.sign_exp(), z.sig()};
      };
      const Outcome want = hardware(Case{Op::store_sum, square(a), square(b)});
      Outcome got;
      const auto trap = [&got](numeric::Fault kind) { got.fault = kind; };
      double d = 0;
      numeric::soft::store_sum_of_squares(d, numeric::soft::product(a, a, trap),
                                          numeric::soft::product(b, b, trap), trap);
      got.value = from_double_bits(d);
      EXPECT_EQ(got, want) << a << " " << b;
    }
  }
}

// The cube of a distance from its square, as the equations of motion take
// it: the root rounded twice, then cubed, against the x87's two steps, for
// every root case (the ends of the range, zeros, subnormals, negatives,
// roots near a halfway point of the doubles) and for the doubles just below
// a power of four, whose root rounds up into the next binade. A non-finite
// double is an invalid operation (the x87 reference loads it without a flag).
TEST(SoftExtDoubles, CubesOfRoundedRootsMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  std::vector<std::uint64_t> values;
  for_each_case(core_level, [&](const Case& c) {
    if (c.op == Op::store_root) values.push_back(c.a.sig);
  });
  for (const double x :
       {std::nextafter(4.0, 0.0), std::nextafter(1.0, 0.0), std::nextafter(0x1p-1020, 0.0),
        std::nextafter(0x1p1022, 0.0), DBL_MAX, DBL_MIN, 0x1p-1074, -0x1p-1074, -DBL_MIN}) {
    values.push_back(from_double_bits(x).sig);
  }
  std::size_t wrong = 0;
  for (const std::uint64_t value : values) {
    const Outcome root = hardware(Case{Op::store_root, {0, value}, {}});
    const Outcome want = root.fault ? root : hardware(Case{Op::cubed, {0, root.value.sig}, {}});
    double x;
    std::memcpy(&x, &value, 8);
    Outcome got;
    const numeric::soft_ext z =
        numeric::soft::cube_of_rounded_root(x, [&got](numeric::Fault kind) { got.fault = kind; });
    if (!got.fault) got.value = {z.sign_exp(), z.sig()};
    if (!(got == want) && wrong++ < 5) {
      ADD_FAILURE() << "cube of the root of "
                    << format_line(Case{Op::store_root, {0, value}, {}}, want);
    }
  }
  EXPECT_EQ(wrong, 0U) << "of " << values.size();
  for (const double bad : {INFINITY, -INFINITY, NAN}) {
    std::optional<numeric::Fault> fault;
    numeric::soft::cube_of_rounded_root(bad, [&fault](numeric::Fault kind) { fault = kind; });
    EXPECT_EQ(fault, numeric::Fault::invalid) << bad;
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

#if SELVORIN_HAVE_X87
// Weighted sums of four doubles of one sign and one exponent, as the run's
// last stage mostly sums them: the smallest and largest fractions (the sum
// from 6 to nearly 12 units of the binade), one term apart from the others,
// and random ones, at the bottom, the middle and the top of the range.
TEST(SoftExtDoubles, WeightedSumsOfOneSignAndExponentMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  constexpr std::uint64_t ones = (std::uint64_t{1} << 52) - 1;
  Random random(0x6E5);
  for (const std::uint64_t e :
       {std::uint64_t{1}, std::uint64_t{0x3FE}, std::uint64_t{0x3FF}, std::uint64_t{0x7FE}}) {
    for (const bool sign : {false, true}) {
      for (int n = 0; n < 400; ++n) {
        std::uint64_t f[4];
        for (std::uint64_t& x : f) x = n == 0 ? 0 : n == 1 ? ones : random.runs() >> 12;
        if (n % 5 == 2) f[n % 4] = n % 2 ? ones : 0;  // one term at an end of the binade
        const auto t = [&](int k) { return double_bits(sign, e, f[k]); };
        const Case c{Op::weighted_sum, {0, t(0)}, {0, t(1)}, t(2), t(3)};
        EXPECT_EQ(software(c), hardware(c)) << format_line(c, hardware(c));
      }
    }
  }
}

// An extended value plus a double, rounded to double, as the run adds a
// step's increment to a state's slot: the double larger by 0 to 65 binades
// or smaller by up to 3, of either sign; random significands, and the
// extremes that carry into the next binade or cancel a leading bit; near 1,
// at the bottom of the double's range and at its top (where a carry
// overflows).
TEST(SoftExtDoubles, SumsWithADoubleMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  using numeric::soft_ext;
  constexpr std::uint64_t ones = (std::uint64_t{1} << 52) - 1;
  Random random(0x5707);
  for (const std::uint64_t e : {std::uint64_t{1}, std::uint64_t{0x3FF}, std::uint64_t{0x7FE}}) {
    for (int diff = -3; diff <= 65; ++diff) {
      // n picks the kind of a's significand (bits 0-1), of x's fraction
      // (bits 2-3), the signs (bits 4-5) and where a's pattern lands (bits 6-7).
      for (int n = 0; n < 256; ++n) {
        const int frac_kind = n >> 2 & 3;
        const std::uint64_t frac = frac_kind == 0 ? ones : frac_kind == 1 ? 0 : random.runs() >> 12;
        std::uint64_t sig =
            n % 4 == 0 ? ~std::uint64_t{0} : random.runs() | (std::uint64_t{1} << 63);
        // Near a halfway point of the doubles, the hard case of the two
        // roundings: the bits of a that meet the double's 11 dropped ones
        // (a place lower where a difference loses a bit, a place higher
        // where a sum carries) made 0x3FF to 0x401, and those below them
        // none, one, or as they came.
        const int at = diff + (n >> 6 & 3) % 3 - 1;
        if (n % 4 == 3 && at >= 0 && at <= 52) {
          const std::uint64_t pattern = 0x3FF + random.below(3);
          sig = (sig & ~(std::uint64_t{0x7FF} << at)) | (pattern << at) | (std::uint64_t{1} << 63);
          const std::uint64_t below = (std::uint64_t{1} << at) - 1;
          const std::uint32_t low_kind = random.below(3);
          if (low_kind < 2) sig = (sig & ~below) | (low_kind == 1 ? below & 1 : 0);
        }
        const bool signX = (n & 16) != 0, signA = ((n & 32) != 0) != signX;
        const double x = numeric::bit_cast<double>(double_bits(signX, e, frac));
        const auto expA = static_cast<std::int32_t>(e) - 1023 + 0x3FFF - diff;
        const soft_ext a = soft_ext::from_fields(signA, expA, sig);
        Outcome got;
        double d = 0;
        numeric::soft::store_sum(d, a, x, [&got](numeric::Fault kind) { got.fault = kind; });
        got.value = from_double_bits(d);
        const soft_ext b = numeric::soft::from_double(x, numeric::soft::die_on_fault{});
        const Case c{Op::store_sum, {a.sign_exp(), a.sig()}, {b.sign_exp(), b.sig()}};
        EXPECT_EQ(got, hardware(c)) << format_line(c, hardware(c));
      }
    }
  }
}

// An extended value times a double, as the run scales a sum by a constant:
// a normal, subnormal or zero, near the ends of the range (where the product
// overflows or underflows) and in the middle; the double normal, a power of
// two, subnormal, zero or the largest. A double that is not finite is an
// invalid operation.
TEST(SoftExtDoubles, ProductsWithADoubleMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  using numeric::soft_ext;
  constexpr std::uint64_t top = std::uint64_t{1} << 63;
  Random random(0x3A17);
  const double doubles[] = {1.0,     0.0,      -0.0,       0x1p-1074,           -0x1.8p-1030,
                            DBL_MAX, 0x1p1000, -0x1p-1000, 0.98787143723468769, 1.0 / 3};
  for (const std::int32_t expA : {0, 1, 2, 0x3C00, 0x3FFF, 0x43FE, 0x7FFD, 0x7FFE}) {
    for (const double x : doubles) {
      for (int n = 0; n < 64; ++n) {
        const std::uint64_t sig = n == 0 ? 0 : n == 1 ? ~std::uint64_t{0} : random.runs();
        const soft_ext a =
            soft_ext::from_fields((n & 2) != 0, expA, expA == 0 ? sig >> 1 : sig | top);
        // Beside x, a random double of its binade (below 2 x: DBL_MAX stays as it is).
        const double b = n % 3 == 2 && x != DBL_MAX
                             ? x * (1 + static_cast<double>(random.runs() >> 12) * 0x1p-52)
                             : x;
        Outcome got;
        const auto trap = [&got](numeric::Fault kind) { got.fault = kind; };
        const soft_ext z = numeric::soft::mul_by_double(a, b, trap);
        got.value = {z.sign_exp(), z.sig()};
        const soft_ext b_extended = numeric::soft::from_double(b, numeric::soft::die_on_fault{});
        const Case c{Op::mul, {a.sign_exp(), a.sig()}, {b_extended.sign_exp(), b_extended.sig()}};
        EXPECT_EQ(got, hardware(c)) << format_line(c, hardware(c));
      }
    }
    for (const double bad : {INFINITY, -INFINITY, NAN}) {
      std::optional<numeric::Fault> fault;
      numeric::soft::mul_by_double(soft_ext::from_fields(false, expA, top), bad,
                                   [&fault](numeric::Fault kind) { fault = kind; });
      EXPECT_EQ(fault, numeric::Fault::invalid) << bad;
    }
  }
}
#endif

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

#if SELVORIN_HAVE_X87
// The x87's chain for a slot update, its value and whether its rounding to
// double overflowed: x + k (h/2) or x + k h (stage), or x + (k1 + 2 k2 + 2 k3
// + k4) (h / 6) (last).
struct Update {
  double value;
  bool overflow;
};
// A rate that makes the increment p over a step h, held finite.
double k1_of(double p, double h) {
  const double k = p / h;
  return std::isfinite(k) ? k : std::copysign(DBL_MAX, k);
}
Update hardware_stage(double k, double h, double x, bool half) {
  volatile long double vk = k, vh = h, vx = x;
  std::feclearexcept(FE_ALL_EXCEPT);
  const volatile long double c = half ? 0.5L * vh : vh;
  const volatile long double p = vk * c;
  const volatile long double z = p + vx;
  const volatile double d = static_cast<double>(z);
  return {d, std::fetestexcept(FE_OVERFLOW) != 0};
}
Update hardware_last(const double (&k)[4], double h, double x) {
  volatile long double k1 = k[0], k2 = k[1], k3 = k[2], k4 = k[3], vh = h, vx = x;
  std::feclearexcept(FE_ALL_EXCEPT);
  const volatile long double sixth = vh / 6;
  const volatile long double sum = ((k1 + k2 * 2) + k3 * 2) + k4;
  const volatile long double p = sum * sixth;
  const volatile long double z = p + vx;
  const volatile double d = static_cast<double>(z);
  return {d, std::fetestexcept(FE_OVERFLOW) != 0};
}

// The run's slot updates, settled from an estimate in double where it can,
// against the x87's chain: increments from far below the slot's last place
// to far above the slot, of either sign; sums near a halfway point of the
// doubles, 2^-5 to 2^-70 of a place from it; steps at and just past the ends of the
// range the estimates take, and subnormal; slots at the bottom and the top
// of the range, where a sum overflows; zeros.
//
// The estimates work in double with the SSE unit's traps armed (for each
// call; the cases are made with them off), as in the run: they must raise
// none, also for operands they pass on to the chain.
TEST(SoftExtDoubles, SlotUpdatesMatchTheX87) {
  if (!numeric::long_double_is_x87) GTEST_SKIP() << "no x87 here";
  Random random(0x510);
  const auto any = [&random](std::uint32_t field) {
    return numeric::bit_cast<double>(double_bits(random.below(2) != 0, field, random.runs() >> 12));
  };
  // Subnormal steps whose last bit is set have no exact half in double.
  const double steps[] = {0.001,
                          -0.001,
                          0.75,
                          0x1p-1000,
                          std::nextafter(0x1p-1000, 0.0),
                          0x1p1000,
                          std::nextafter(0x1p1000, 1e308),
                          -0x1p-1020,
                          std::nextafter(0x1p-1022, 0.0),
                          0x1.8p-1073,
                          -0x1.4p-1072};
  const std::uint32_t slot_fields[] = {1, 2, 60, 1000, 1023, 1100, 2040, 2046};
  for (const double h : steps) {
    for (const std::uint32_t field : slot_fields) {
      for (int n = 0; n < 600; ++n) {
        const double x = n % 97 == 0 ? 0.0 : any(field);
        // The increment's ratio to x: 2^-80 to 2^10.
        double p = x * std::ldexp(1.0 + random.below(1 << 20) * 0x1p-20,
                                  -80 + static_cast<int>(random.below(91)));
        if (n % 3 == 0) {
          // Near a halfway point of x's doubles: j + 1/2 of its last place,
          // give or take 2^-5 to 2^-70 of it.
          const double ulp = std::fabs(x) - std::nextafter(std::fabs(x), 0.0);
          const double offset = std::ldexp(1.0 + random.below(1 << 10) * 0x1p-10,
                                           -5 - static_cast<int>(random.below(66)));
          p = ulp *
              (static_cast<int>(random.below(8)) + 0.5 + (random.below(2) ? offset : -offset));
        }
        if (n % 2 == 0) p = -p;
        if (n % 89 == 0) p = 0;
        if (n % 83 == 0) p = std::copysign(DBL_MAX / 4, x);  // x + p may overflow
        const auto record = [](Update& u) {
          return [&u](numeric::Fault kind) {
            u.overflow = u.overflow || kind == numeric::Fault::overflow;
          };
        };
        for (const bool half : {true, false}) {
          const double k = p / (half ? 0.5 * h : h);
          if (!std::isfinite(k)) continue;
          Update got{0, false};
          {
            const testing_support::DoubleUnitTraps traps;
            if (half) {
              numeric::soft::store_sum_half_product(got.value, k, h, x, record(got));
            } else {
              numeric::soft::store_sum_product(got.value, k, h, x, record(got));
            }
          }
          const Update want = hardware_stage(k, h, x, half);
          EXPECT_EQ(got.overflow, want.overflow)
              << std::hexfloat << "k " << k << " h " << h << " x " << x;
          if (!want.overflow) {
            EXPECT_EQ(numeric::bit_cast<std::uint64_t>(got.value),
                      numeric::bit_cast<std::uint64_t>(want.value))
                << std::hexfloat << (half ? "x + k h/2" : "x + k h") << ": k " << k << " h " << h
                << " x " << x;
          }
        }
        // A non-finite rate or slot is the chain's invalid operation.
        if (n % 101 == 0) {
          for (const double bad : {INFINITY, -INFINITY, NAN}) {
            Update got{0, false};
            // The first fault, as it ends the run; the recorder returns and
            // lets the chain go on.
            std::optional<numeric::Fault> fault;
            const auto note = [&fault](numeric::Fault kind) { fault = fault.value_or(kind); };
            const double k = k1_of(p, h);
            {
              const testing_support::DoubleUnitTraps traps;
              numeric::soft::store_sum_half_product(got.value, bad, h, x, note);
            }
            EXPECT_EQ(fault, numeric::Fault::invalid) << "k " << bad;
            fault.reset();
            {
              const testing_support::DoubleUnitTraps traps;
              numeric::soft::store_sum_product(got.value, k, h, bad, note);
            }
            EXPECT_EQ(fault, numeric::Fault::invalid) << "x " << bad;
          }
        }
        // Four estimates of one rate: near one another, or one of them apart.
        const double k1 = k1_of(p, h);
        const double spread = std::ldexp(1.0, -static_cast<int>(random.below(60)));
        double ks[4] = {k1, k1 * (1 + spread), k1 * (1 - spread / 3), k1 * (1 + spread / 7)};
        if (n % 5 == 0) ks[random.below(4)] = -k1 * 0.75;
        if (!std::isfinite(ks[1]) || !std::isfinite(ks[2]) || !std::isfinite(ks[3])) continue;
        const auto die = numeric::soft::die_on_fault{};
        const numeric::soft_ext sixth =
            numeric::soft::div(numeric::soft::from_double(h, die), numeric::soft_ext(6), die);
        Update got{0, false};
        {
          const testing_support::DoubleUnitTraps traps;
          numeric::soft::store_sum_weighted(got.value, ks[0], ks[1], ks[2], ks[3], sixth, h, x,
                                            record(got));
        }
        const Update want = hardware_last(ks, h, x);
        EXPECT_EQ(got.overflow, want.overflow)
            << std::hexfloat << "k1 " << ks[0] << " h " << h << " x " << x;
        if (!want.overflow) {
          EXPECT_EQ(numeric::bit_cast<std::uint64_t>(got.value),
                    numeric::bit_cast<std::uint64_t>(want.value))
              << std::hexfloat << "x + (k1 + 2 k2 + 2 k3 + k4) h/6: " << ks[0] << " " << ks[1]
              << " " << ks[2] << " " << ks[3] << " h " << h << " x " << x;
        }
      }
    }
  }
}
#endif

// Last updates that stand the estimate on the edge of its bound, made by
// tools/reference/estimate_cases.py (its comment tells how) with the chain's
// new slot from the exact reference: the estimate's three sums in double each
// lose nearly half a unit, h / 6 and the product round down too, and x makes
// the estimate a double whose halfway points lie 0.79 of the bound away; the
// chain's value lies past the one above. A bound whose K term is halved
// settles these on the estimate's double.
TEST(SoftExtDoubles, LastUpdateAtTheEdgeOfTheEstimatesBound) {
  struct Case {
    double k[4], h, x, want;
  };
  // python3 tools/reference/estimate_cases.py (its last-update rows: k1, k2,
  // k3, k4, h, x, the chain's new x)
  const Case cases[] = {
      {{0x1.004ea3713c9e0p+0, 0x1.fa0f9096bb98cp-55, 0x1.f837b4a2339c1p-55, 0x1.f9b3d07c84b5ep-54},
       0x1.800000ea66749p-10,
       0x1.ffffffffffe76p-11,
       0x1.4013a9036c2edp-10},  // 0.794, 1.587 of the bound and of the halved one
      {{0x1.00f04b38173c6p+0, 0x1.fdd97f62b6ae8p-55, 0x1.fa92a30553261p-55, 0x1.fc9eecbfb15b5p-54},
       0x1.800000058a96fp-10,
       0x1.ffffffffffd08p-11,
       0x1.403c12cef303dp-10},  // 0.792, 1.583 of the bound and of the halved one
      {{0x1.00ab223271b29p+0, 0x1.fc504816f0069p-55, 0x1.f8bac710cb296p-55, 0x1.fc504816f0069p-54},
       0x1.800002bb31205p-10,
       0x1.ffffffffffc8fp-11,
       0x1.402ac9017267cp-10},  // 0.793, 1.585 of the bound and of the halved one
      {{0x1.001e8994cc1c6p+0, 0x1.f780346dc5d64p-55, 0x1.f5c28f5c28f5cp-55, 0x1.f5e9e1b089a02p-54},
       0x1.800000e789a74p-10,
       0x1.ffffffffffe3dp-11,
       0x1.4007a28bce84bp-10},  // 0.794, 1.588 of the bound and of the halved one
  };
  const auto die = numeric::soft::die_on_fault{};
  for (const Case& c : cases) {
    const numeric::soft_ext sixth =
        numeric::soft::div(numeric::soft::from_double(c.h, die), numeric::soft_ext(6), die);
    double got = 0;
    {
      const testing_support::DoubleUnitTraps traps;
      numeric::soft::store_sum_weighted(got, c.k[0], c.k[1], c.k[2], c.k[3], sixth, c.h, c.x, die);
    }
    EXPECT_EQ(numeric::bit_cast<std::uint64_t>(got), numeric::bit_cast<std::uint64_t>(c.want))
        << std::hexfloat << "got " << got << " want " << c.want << " for x " << c.x;
#if SELVORIN_HAVE_X87
    EXPECT_EQ(numeric::bit_cast<std::uint64_t>(hardware_last(c.k, c.h, c.x).value),
              numeric::bit_cast<std::uint64_t>(c.want))
        << "the x87's chain, x " << c.x;
#endif
  }
}

// A non-finite double handed to an operation on doubles is an invalid
// operation wherever it stands, also among operands large enough that the
// fast paths would take the others (the x87 reference cannot check this:
// it loads an infinity or a quiet NaN without a flag).
TEST(SoftExtDoubles, NonFiniteOperandsAreInvalid) {
  const Op ops[] = {Op::from_double, Op::root,      Op::product,      Op::half_product, Op::cubed,
                    Op::sum,         Op::sum_twice, Op::weighted_sum, Op::store_root};
  const double large = 0x1.8p1020;  // within a few binades of the top
  for (const Op op : ops) {
    for (int k = 0; k < info(op).operands; ++k) {
      for (const double bad : {INFINITY, -INFINITY, NAN}) {
        double operand[4] = {large, large, large, large};
        operand[k] = bad;
        const auto bits = [&](int i) { return from_double_bits(operand[i]).sig; };
        const Case c{op, {0, bits(0)}, {0, bits(1)}, bits(2), bits(3)};
        EXPECT_EQ(software(c).fault, numeric::Fault::invalid)
            << info(op).name << " operand " << k << " " << bad;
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
    {"overflow on rounding to double", [] { return to_double(numeric::soft_ext(big) * 2); },
     "Overflow"},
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
