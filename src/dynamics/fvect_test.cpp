// The equations of motion against values computed independently, with exact
// rational arithmetic rounded as the run rounds (testdata/reference).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dynamics/dynamics.hpp"
#include "numeric/bit_cast.hpp"
#include "numeric/fault.hpp"
#include "selvorin/constants.hpp"
#include "testing/double_traps.hpp"
#include "testing/expect_fault.hpp"
#include "testing/reference_data.hpp"

namespace {

void set_masses() { set_mass_fractions(selvorin::earth_moon_mu); }

matrix state(double x, double y, double vx, double vy) {
  matrix X{};
  X.M[2] = x;
  X.M[3] = y;
  X.M[4] = vx;
  X.M[5] = vy;
  return X;
}

struct Row {
  double in[4];   // x, y, vx, vy
  double out[5];  // F[1..5]
};

std::vector<Row> reference_rows() {
  std::vector<Row> rows;
  for (const std::vector<double>& fields : reference::read_table("fvect.csv")) {
    Row row{};
    for (std::size_t k = 0; k < 9 && k < fields.size(); ++k) {
      if (k < 4)
        row.in[k] = fields[k];
      else
        row.out[k - 4] = fields[k];
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Fvect, MatchesIndependentReferenceBitForBit) {
  set_masses();
  const std::vector<Row> rows = reference_rows();
  ASSERT_GE(rows.size(), 8U) << "reference table missing or short";
  for (const Row& row : rows) {
    const matrix X = state(row.in[0], row.in[1], row.in[2], row.in[3]);
    matrix F{};
    fvect(X, F);
    for (int slot = 1; slot <= 5; ++slot) {
      EXPECT_EQ(F.M[slot], row.out[slot - 1])
          << "slot " << slot << " at x=" << row.in[0] << " y=" << row.in[1] << " vx=" << row.in[2]
          << " vy=" << row.in[3];
    }
  }
}

TEST(Fvect, InitialStateAndAxis) {
  set_masses();
  matrix F{};
  fvect(state(1.2, 0, 0, -1.04935751), F);
  EXPECT_EQ(F.M[1], 1.0);
  EXPECT_EQ(F.M[2], 0.0);
  EXPECT_EQ(F.M[3], -1.04935751);
  EXPECT_EQ(F.M[5], 0.0);
  // On the x axis with no x-velocity there is no force across it, anywhere.
  for (const double x : {-2.0, -0.5, 0.3, 0.9, 1.5, 3.0}) {
    fvect(state(x, 0, 0, 0.7), F);
    EXPECT_EQ(F.M[5], 0.0) << "x=" << x;
  }
}

TEST(Fvect, WritesSlotsOneToFiveOnly) {
  set_masses();
  matrix F;
  for (double& slot : F.M) slot = 42.0;
  fvect(state(0.3, 0.4, 0.1, -0.2), F);
  EXPECT_EQ(F.M[0], 42.0);
  for (int slot = 6; slot <= 10; ++slot) EXPECT_EQ(F.M[slot], 42.0) << slot;
}

// A double's bits, to compare results exactly (and -0 apart from +0).
std::uint64_t bits_of(double v) { return numeric::bit_cast<std::uint64_t>(v); }

#if SELVORIN_HAVE_X87
// A state of one kind of the table below, from the generator's next numbers.
using StateMaker = matrix (*)(std::mt19937_64&);

double uniform(std::mt19937_64& bits, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(bits);
}
// A magnitude 2^e with e uniform in [low, high], of either sign.
double scale(std::mt19937_64& bits, double low, double high) {
  return std::copysign(std::exp2(uniform(bits, low, high)), uniform(bits, -1, 1));
}

matrix in_the_runs_region(std::mt19937_64& bits) {
  return state(uniform(bits, -1.6, 1.6), uniform(bits, -1.6, 1.6), uniform(bits, -2.5, 2.5),
               uniform(bits, -2.5, 2.5));
}
// Within 2^-40 to 2^-3 of a body, faster the nearer.
matrix near(std::mt19937_64& bits, double body_x) {
  const double d = std::exp2(uniform(bits, -40, -3)), angle = uniform(bits, 0, 6.283);
  const double speed = 1 / std::sqrt(d);
  return state(body_x + d * std::cos(angle), d * std::sin(angle), speed * uniform(bits, -1, 1),
               speed * uniform(bits, -1, 1));
}
matrix near_the_earth(std::mt19937_64& bits) { return near(bits, -mu); }
matrix near_the_moon(std::mt19937_64& bits) { return near(bits, mustar); }
matrix far_out(std::mt19937_64& bits) {
  return state(scale(bits, 0, 79), scale(bits, 0, 79), scale(bits, -79, 79), scale(bits, -79, 79));
}
// Every field of any magnitude from 2^-400 to 2^400: the range the estimate
// takes and far beyond it, where its doubles would overflow or underflow.
matrix any_magnitude(std::mt19937_64& bits) {
  return state(scale(bits, -400, 400), scale(bits, -400, 400), scale(bits, -400, 400),
               scale(bits, -400, 400));
}
// vy or vx set so that the Coriolis term nearly cancels the rest of ax or
// ay: small results, from terms much larger than they.
matrix nearly_cancelled(std::mt19937_64& bits) {
  matrix X = in_the_runs_region(bits);
  matrix F{};
  X.M[5] = 0;
  X.M[4] = 0;
  fvect<long double>(X, F);
  X.M[5] = -F.M[4] / 2 * (1 + scale(bits, -60, -20));
  X.M[4] = F.M[5] / 2 * (1 + scale(bits, -60, -20));
  return X;
}
// A field at the edge of the fast path's range, 2^-80 or 2^80, or next to it,
// or zero.
matrix at_the_edges(std::mt19937_64& bits) {
  matrix X = in_the_runs_region(bits);
  const double edges[] = {
      0x1p-80, std::nextafter(0x1p-80, 0.0), 0x1p80, std::nextafter(0x1p80, 1e300), 0.0, -0.0};
  const auto pick = std::uniform_int_distribution<int>(0, 5)(bits);
  X.M[2 + std::uniform_int_distribution<int>(0, 3)(bits)] =
      std::copysign(edges[pick], uniform(bits, -1, 1));
  return X;
}

// soft_ext estimates the accelerations in two doubles and takes the chain
// as written only where the estimate cannot settle their rounding: it must
// agree with the x87's chain to the bit, near the halfway points between
// doubles above all. The states cover the run's region, the bodies'
// neighbourhoods, nearly cancelled sums, the edges of the range where the
// estimate is tried, and other mass fractions.
TEST(Fvect, SoftExtAgreesWithTheX87InEveryKindOfState) {
  struct Kind {
    const char* name;
    StateMaker make;
  };
  const Kind kinds[] = {{"the run's region", in_the_runs_region},
                        {"near the Earth", near_the_earth},
                        {"near the Moon", near_the_moon},
                        {"far out", far_out},
                        {"any magnitude", any_magnitude},
                        {"nearly cancelled", nearly_cancelled},
                        {"at the edges", at_the_edges}};
  const double mass_fractions[] = {selvorin::earth_moon_mu, 0.5, 1e-7, 0x1p-80, 0x1p-81, 0.0};
  std::mt19937_64 bits(20261225);
  long near_halfway = 0;  // states whose x87 acceleration lies near a halfway point
  for (const double moon : mass_fractions) {
    set_mass_fractions(moon);
    for (const Kind& kind : kinds) {
      const int count = moon == selvorin::earth_moon_mu ? 40000 : 4000;
      for (int k = 0; k < count; ++k) {
        const matrix X = kind.make(bits);
        matrix hard{}, soft{};
        fvect<long double>(X, hard);
        {
          const testing_support::DoubleUnitTraps traps;  // as in the run: the estimate raises none
          fvect<numeric::soft_ext>(X, soft);
        }
        for (const int slot : {4, 5}) {
          ASSERT_EQ(bits_of(hard.M[slot]), bits_of(soft.M[slot]))
              << kind.name << ", mu " << moon << ", slot " << slot << std::hexfloat << ": x "
              << X.M[2] << " y " << X.M[3] << " vx " << X.M[4] << " vy " << X.M[5];
        }
        // Near a halfway point: ax before its rounding to double, worked out
        // in long double with fewer roundings, within 1/128 of a half gap of
        // one of ax's two halfway points.
        const long double x = X.M[2], y = X.M[3];
        const double r1 = std::sqrt(static_cast<double>((x + mu) * (x + mu) + y * y));
        const double r2 = std::sqrt(static_cast<double>((x - mustar) * (x - mustar) + y * y));
        const long double value = 2 * static_cast<long double>(X.M[5]) + x -
                                  (x + mu) * mustar / (static_cast<long double>(r1) * r1 * r1) -
                                  (x - mustar) * mu / (static_cast<long double>(r2) * r2 * r2);
        const double ax = std::fabs(hard.M[4]);
        const long double half_gap = (ax - std::nextafter(ax, 0.0)) / 2;
        if (std::fabs(std::fabs(value - hard.M[4]) - half_gap) < half_gap / 128) ++near_halfway;
      }
    }
  }
  // About one state in 64 reaches one: enough that the test is on the cases
  // where the estimate must give way.
  EXPECT_GT(near_halfway, 2000);
}
#endif

// States that stand the accelerations' estimate on the edge of its bound,
// made by tools/reference/estimate_cases.py (its comment tells how) with the
// chain's ax and ay from the exact reference: x + 2 vy rounds to 64 bits on
// a halfway point between doubles and both pulls are lost after it, so that
// the chain ends on the halfway point, whose tie goes to the even double
// below, while the exact value lies 0.72 to 0.74 of the bound above it. A
// bound halved, or one taking 2 for its first coefficient 3, settles these on
// the double above.
TEST(Fvect, SoftExtAtTheEdgeOfTheEstimatesBound) {
  struct Case {
    double mu, x, y, vx, vy, ax, ay;
  };
  // python3 tools/reference/estimate_cases.py (its fvect rows)
  const Case cases[] = {
      {0x1.fde5d5505f92dp-35, -0x1.7e6c5ffc47ae2p-34, 0x1.0bcbdb8dbf9acp+10, 0x1.a298127800000p-2,
       0x1.000b5d9050d0ap-1, 0x1.000b5d8ff1358p+0,
       0x1.0b978887c8d4cp+10},  // 0.744 of the bound; halved, first 2
      {0x1.841b2aa6147afp-35, -0x1.23145ffc8f5c3p-34, 0x1.e1be78a7c4128p+9, 0x1.dee9827000000p-2,
       0x1.00146938d9440p-1, 0x1.00146938907eep+0,
       0x1.e146be3e1ebe9p+9},  // 0.741 of the bound; halved, first 2
      {0x1.ff5f7ffba06d4p-35, -0x1.7f879ffcb851fp-34, 0x1.0a07fd4765740p+10, 0x1.fb17360000000p-6,
       0x1.000e71031d0fdp-1, 0x1.000e7102bd2dep+0,
       0x1.0a04071545389p+10},  // 0.717 of the bound; halved, first 2
      {0x1.7759d550bf259p-35, -0x1.19835ffc8f5c3p-34, 0x1.e1c2cc2dd8fd0p+9, 0x1.0c88884000000p-5,
       0x1.000bcfeca897cp-1, 0x1.000bcfec6236ep+0,
       0x1.e1ba67e08dd2ap+9},  // 0.726 of the bound; halved, first 2
  };
  for (const Case& c : cases) {
    set_mass_fractions(c.mu);
    const matrix X = state(c.x, c.y, c.vx, c.vy);
    matrix soft{};
    {
      const testing_support::DoubleUnitTraps traps;
      fvect<numeric::soft_ext>(X, soft);
    }
    EXPECT_EQ(bits_of(soft.M[4]), bits_of(c.ax))
        << std::hexfloat << "ax " << soft.M[4] << " x " << c.x;
    EXPECT_EQ(bits_of(soft.M[5]), bits_of(c.ay))
        << std::hexfloat << "ay " << soft.M[5] << " x " << c.x;
#if SELVORIN_HAVE_X87
    matrix hard{};
    fvect<long double>(X, hard);
    EXPECT_EQ(bits_of(hard.M[4]), bits_of(c.ax)) << "the x87's chain, x " << c.x;
    EXPECT_EQ(bits_of(hard.M[5]), bits_of(c.ay)) << "the x87's chain, x " << c.x;
#endif
  }
  set_masses();
}

// The fault path: each fault ends the program with status 3 and exactly these
// bytes on standard error.
TEST(FvectDeathTest, AtTheEarthsCentreIsAnInvalidOperation) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        set_masses();
        matrix F{};
        fvect(state(-mu, 0, 0, 0), F);  // (x + mu) / r1^3 = 0 / 0
        std::printf("%g\n", F.M[4]);
      },
      "Stack fault");
}

TEST(FvectDeathTest, AtTheMoonsCentreIsAnInvalidOperation) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        set_masses();
        matrix F{};
        fvect(state(mustar, 0, 0, 0), F);
        std::printf("%g\n", F.M[4]);
      },
      "Stack fault");
}

TEST(FaultDeathTest, DivisionByZero) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        volatile double one = 1.0;
        volatile double zero = 0.0;
        const double q = numeric::to_double(numeric::ext(one) / zero);
        std::printf("%g\n", q);
      },
      "Divide by 0");
}

TEST(FaultDeathTest, OverflowOnRoundingToDouble) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        volatile double big = DBL_MAX;
        // Fine in the extended range, too large for a double.
        const double d = numeric::to_double(numeric::ext(big) * 2);
        std::printf("%g\n", d);
      },
      "Overflow");
}

}  // namespace
