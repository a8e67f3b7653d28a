// The family's continuation: each orbit corrected and closed, its period and
// Jacobi constant changing smoothly along it, and the tangent turned the
// way the step asks.
#include "periodic/family.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dynamics/adaptive.hpp"
#include "dynamics/dop853.hpp"
#include "dynamics/dynamics.hpp"
#include "dynamics/variational.hpp"

namespace {

// The planar state after one period T from the orbit's start, by DOP853 run
// to t = T exactly (no crossing rule), is back at the start. The L1 orbits
// grow an error by lambda_max (2.3e3) over the period: the start's 1e-12
// comes back as some 2e-9, and a vy0 1e-8 off as 1e-5, beyond the 1e-7.
void expect_closed(const periodic::Corrected& orbit, const periodic::Settings& settings) {
  dynamics::Planar s{orbit.x0, 0.0, 0.0, orbit.vy0};
  dynamics::dop853<dynamics::planar_size> stepper;
  dynamics::PlanarRates<> rates;
  const auto outcome = dynamics::integrate_adaptive(stepper, rates, s, 0.0, orbit.period,
                                                    settings.ode_tolerance, [](const auto&) {});
  ASSERT_EQ(outcome.end, dynamics::AdaptiveEnd::reached);
  EXPECT_NEAR(s[0], orbit.x0, 1e-7) << orbit.x0;
  EXPECT_NEAR(s[1], 0.0, 1e-7) << orbit.x0;
  EXPECT_NEAR(s[2], 0.0, 1e-7) << orbit.x0;
  EXPECT_NEAR(s[3], orbit.vy0, 1e-7) << orbit.x0;
}

// Six orbits of the L1 Lyapunov family from the published one: x0 moving up
// (ds > 0), the steps |ds| long in (x0, vy0), T growing and C falling with
// second differences far below the first (a jump to another family would
// break both).
TEST(Family, L1LyapunovOrbitsChangeSmoothly) {
  set_mass_fractions(0.012150584395829193);
  const periodic::Settings settings;
  periodic::Failure failure;
  const auto first = periodic::correct(0.8567678285004178, -0.1469, settings, failure);
  ASSERT_TRUE(first.has_value());
  constexpr double ds = 0.01;
  periodic::FamilyStep at = periodic::tangent_at(*first, ds, 0.0);
  EXPECT_GT(at.tangent_x0, 0.0);
  std::vector<periodic::Corrected> family{*first};
  for (int n = 1; n <= 5; ++n) {
    const auto next = periodic::next_orbit(at, ds, settings, failure);
    ASSERT_TRUE(next.has_value()) << n << ": " << periodic::describe(failure.trouble, settings);
    const double dx = next->orbit.x0 - at.orbit.x0, dv = next->orbit.vy0 - at.orbit.vy0;
    EXPECT_NEAR(std::hypot(dx, dv), ds, 1e-4 * ds) << n;
    EXPECT_GT(dx, 0.0) << n;
    family.push_back(next->orbit);
    at = *next;
  }
  for (std::size_t n = 1; n < family.size(); ++n) {
    EXPECT_GT(family[n].period, family[n - 1].period) << n;
    EXPECT_LT(family[n].jacobi, family[n - 1].jacobi) << n;
  }
  for (std::size_t n = 2; n < family.size(); ++n) {
    const double dt1 = family[n - 1].period - family[n - 2].period;
    const double dt2 = family[n].period - family[n - 1].period;
    const double dc1 = family[n - 1].jacobi - family[n - 2].jacobi;
    const double dc2 = family[n].jacobi - family[n - 1].jacobi;
    EXPECT_LT(std::fabs(dt2 - dt1), 0.2 * std::fabs(dt1)) << n;
    EXPECT_LT(std::fabs(dc2 - dc1), 0.2 * std::fabs(dc1)) << n;
  }
  for (const periodic::Corrected& orbit : family) expect_closed(orbit, settings);
}

// With ds < 0 the first step moves x0 down.
TEST(Family, NegativeStepMovesDown) {
  set_mass_fractions(0.012150584395829193);
  const periodic::Settings settings;
  periodic::Failure failure;
  const auto first = periodic::correct(0.8567678285004178, -0.1469, settings, failure);
  ASSERT_TRUE(first.has_value());
  const periodic::FamilyStep at = periodic::tangent_at(*first, -0.01, 0.0);
  const auto next = periodic::next_orbit(at, -0.01, settings, failure);
  ASSERT_TRUE(next.has_value());
  EXPECT_LT(next->orbit.x0, first->x0);
  EXPECT_LT(next->orbit.period, first->period);
}

}  // namespace
