// The corrector against the published orbits, and the eigenvalues against
// a matrix whose eigenvalues are known.
#include "periodic/corrector.hpp"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "dynamics/dynamics.hpp"
#include "periodic/stability.hpp"
#include "selvorin/constants.hpp"

namespace {

// VY0 and T to 1e-10, as published: the built-in orbit (Shampine and
// Gordon), Arenstorf's (Hairer, Norsett and Wanner), a planar Lyapunov
// orbit round L1 (the AstrodynamicalSolvers.jl README); with DOP853 at its
// default tolerance, and the built-in one with RK4 at its default step too.
TEST(Corrector, FindsThePublishedOrbits) {
  struct Case {
    double mu, x0, guess;
    int crossing;
    double vy0, period;
    periodic::Method method;
  };
  const Case cases[] = {
      {selvorin::earth_moon_mu, 1.2, -1.049, 3, -1.04935750983, 6.19216933131963970674,
       periodic::Method::dop853},
      {0.012277471, 0.994, -2.0015, 3, -2.00158510637908252240537862224,
       17.0652165601579625588917206249, periodic::Method::dop853},
      {0.012150584395829193, 0.8567678285004178, -0.1469, 1, -0.14693135696819282,
       2.7536820160579087, periodic::Method::dop853},
      {selvorin::earth_moon_mu, 1.2, -1.049, 3, -1.04935750983, 6.19216933131963970674,
       periodic::Method::rk4},
  };
  for (const Case& c : cases) {
    set_mass_fractions(c.mu);
    periodic::Settings settings;
    settings.crossing = c.crossing;
    settings.method = c.method;
    periodic::Failure failure;
    const auto orbit = periodic::correct(c.x0, c.guess, settings, failure);
    ASSERT_TRUE(orbit.has_value()) << c.x0 << ": " << periodic::describe(failure.trouble, settings);
    // The built-in orbit's VY0 is published to 11 digits.
    EXPECT_NEAR(orbit->vy0, c.vy0, c.x0 == 1.2 ? 1e-11 : 1e-10) << c.x0;
    EXPECT_NEAR(orbit->period, c.period, 1e-10) << c.x0;
    // Perpendicular: within the tolerance, or where Newton's correction fell
    // below the rounding floor, within a few times it.
    EXPECT_LE(orbit->final_vx, 1e-11);
    EXPECT_GE(orbit->iterations, 1);
  }
}

// The L1 orbit's monodromy: lambda_max about 2.3e3 (published), the trivial
// pair 1 within what the step leaves, the reciprocal pair's product 1, and
// the orbit closed after the whole period.
TEST(Corrector, JudgesTheL1OrbitUnstable) {
  set_mass_fractions(0.012150584395829193);
  const periodic::Settings settings;
  periodic::Failure failure;
  const auto orbit = periodic::correct(0.8567678285004178, -0.1469, settings, failure);
  ASSERT_TRUE(orbit.has_value());
  periodic::Trouble trouble;
  const auto st = periodic::judge(*orbit, settings, trouble);
  ASSERT_TRUE(st.has_value());
  EXPECT_NEAR(st->lambda_max, 2302.5, 0.5);
  EXPECT_NEAR(st->modulus[0] * st->modulus[1], 1.0, 1e-9);
  EXPECT_NEAR(st->s_trivial, 2.0, 1e-9);
  EXPECT_FALSE(st->stable);
  EXPECT_NEAR(st->nu, (2302.5 + 1 / 2302.5) / 2, 0.3);
}

// A guess with no crossing before the limit, one that collides and one that
// needs more iterations than allowed are refused with the reason.
TEST(Corrector, RefusesWhatHasNoOrbit) {
  set_mass_fractions(selvorin::earth_moon_mu);
  periodic::Settings settings;
  settings.time_limit = 0.5;
  periodic::Failure failure;
  EXPECT_FALSE(periodic::correct(1.2, -1.049, settings, failure).has_value());
  EXPECT_EQ(failure.trouble, periodic::Trouble::no_crossing);
  EXPECT_EQ(periodic::describe(failure.trouble, settings),
            "the 1st crossing of the x-axis does not come before t = 0.5");
  // From rest 0.3 from the Earth's centre the fall passes within 0.05 of it.
  settings.time_limit = 100;
  settings.collision_distance = 0.05;
  EXPECT_FALSE(periodic::correct(0.3 - mu, 0.0, settings, failure).has_value());
  EXPECT_EQ(failure.trouble, periodic::Trouble::hits_primary);
  EXPECT_EQ(periodic::describe(failure.trouble, settings),
            "the orbit hits the primary (within 0.05 of its centre)");
  // One iteration is not enough from a guess 0.05 off; the least |vx| is
  // kept for the message.
  settings = periodic::Settings{};
  settings.crossing = 3;
  settings.most_iterations = 1;
  EXPECT_FALSE(periodic::correct(1.2, -1.1, settings, failure).has_value());
  EXPECT_EQ(failure.trouble, periodic::Trouble::slow);
  EXPECT_EQ(failure.iterations, 1);
  EXPECT_TRUE(failure.any_vx);
  EXPECT_GT(failure.best_vx, settings.tolerance);
}

// Eigenvalues of matrices whose eigenvalues are plain: the pairs (4, 1/4)
// and (1, 1), and a rotation's (0.6 +- 0.8 i) beside (1, 1).
TEST(Stability, EigenvaluesOfKnownMatrices) {
  // M = diag(4, 1, 1/4, 1): s = 4.25 and 2.
  const dynamics::State<16> diagonal{4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 1};
  const auto a = periodic::eigenvalues(diagonal);
  EXPECT_DOUBLE_EQ(a.lambda_max, 4.0);
  EXPECT_DOUBLE_EQ(a.modulus[1], 0.25);
  EXPECT_DOUBLE_EQ(a.s_trivial, 2.0);
  EXPECT_DOUBLE_EQ(a.nu, (4 + 0.25) / 2);
  EXPECT_FALSE(a.stable);
  // A rotation by theta with cos = 0.6, sin = 0.8, beside the trivial pair.
  const dynamics::State<16> rotation{0.6, 0, -0.8, 0, 0, 1, 0, 0, 0.8, 0, 0.6, 0, 0, 0, 0, 1};
  const auto b = periodic::eigenvalues(rotation);
  EXPECT_DOUBLE_EQ(b.lambda[0].re, 0.6);
  EXPECT_DOUBLE_EQ(std::fabs(b.lambda[0].im), 0.8);
  EXPECT_DOUBLE_EQ(b.lambda_max, 1.0);
  EXPECT_DOUBLE_EQ(b.nu, 1.0);
  EXPECT_TRUE(b.stable);
}

}  // namespace

namespace {

// Orbits of other systems and crossings, against the independent SciPy
// corrector's (tools/reference/periodic_scipy.py, frozen in
// testdata/periodic/independent.csv): the same vy0 and T within 1e-9 (each
// side some 1e-11 off the exact orbit), and lambda_max within 1e-6 of it
// where it is above 1.01; at or below, both say the orbit is stable (or
// nearly: numpy's eigenvalues of a stable monodromy spread by some 1e-5,
// ours lie on the unit circle).
TEST(Corrector, AgreesWithTheIndependentCorrector) {
  std::ifstream in(SELVORIN_TESTDATA "/periodic/independent.csv");
  ASSERT_TRUE(in) << "testdata/periodic/independent.csv";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name, field;
    std::getline(row, name, ',');
    double values[7];
    for (double& v : values) {
      std::getline(row, field, ',');
      v = std::stod(field);
    }
    const double mu = values[0], x0 = values[1], guess = values[2];
    const int k = static_cast<int>(values[3]);
    const double vy0 = values[4], period = values[5], lambda = values[6];
    set_mass_fractions(mu);
    periodic::Settings settings;
    settings.crossing = k;
    periodic::Failure failure;
    const auto orbit = periodic::correct(x0, guess, settings, failure);
    ASSERT_TRUE(orbit.has_value()) << name;
    EXPECT_NEAR(orbit->vy0, vy0, 1e-9) << name;
    EXPECT_NEAR(orbit->period, period, 1e-9) << name;
    periodic::Trouble trouble;
    const auto st = periodic::judge(*orbit, settings, trouble);
    ASSERT_TRUE(st.has_value()) << name;
    if (lambda > 1.01) {
      EXPECT_NEAR(st->lambda_max, lambda, 1e-6 * lambda) << name;
      EXPECT_FALSE(st->stable) << name;
    } else {
      EXPECT_LT(st->lambda_max, 1.01) << name;
    }
    ++cases;
  }
  EXPECT_EQ(cases, 8);
}

}  // namespace
