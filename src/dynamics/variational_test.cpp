// The variational equations: the state moves as the run moves it, and the
// transition matrix is the run's own derivative, by finite differences of it.
#include "dynamics/variational.hpp"

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "dynamics/dynamics.hpp"
#include "dynamics/fixed_step.hpp"
#include "selvorin/constants.hpp"

namespace {

using dynamics::phi;
using dynamics::Planar;
using dynamics::Variational;

// The generic step over the planar state is rk over the run's five slots,
// to the bit, in both extended types.
template <class T>
void same_as_the_run() {
  set_mass_fractions(selvorin::earth_moon_mu);
  matrix X{};
  X.M[2] = 1.2;
  X.M[5] = -1.04935751;
  Planar s{1.2, 0.0, 0.0, -1.04935751};
  Variational v = dynamics::with_identity(1.2, 0.0, 0.0, -1.04935751);
  for (int i = 0; i < 3000; ++i) {
    rk<T>(5, X, 0.001, 1);
    dynamics::rk4_step<T>(s, 0.001, dynamics::PlanarRates<T>{});
    dynamics::rk4_step<T>(v, 0.001, dynamics::VariationalRates<T>{});
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i], X.M[i + 2]) << i;
    EXPECT_EQ(v[i], X.M[i + 2]) << i;
  }
}

TEST(Variational, StateMovesAsTheRunMovesIt) {
  same_as_the_run<numeric::soft_ext>();
#if SELVORIN_HAVE_X87
  same_as_the_run<long double>();
#endif
}

// Phi[i][j] against (X_i(start + d e_j) - X_i(start - d e_j)) / 2d of the
// run itself, over one or two time units from the starts of the published
// orbits and a chaotic one. The central difference is off by d^2 times the
// third derivatives (with d = 1e-6 the Arenstorf start's Phi[1][0] is 5e-6
// of the matrix's size away, with 1e-7 a hundredth of that, as d^2 has it)
// and by the rounding over d: a bound of 1e-6 of the matrix's size catches
// a wrong sign or term of A, which moves Phi by far more.
TEST(Variational, TransitionMatrixIsTheRunsDerivative) {
  struct Case {
    double mu;
    Planar start;
    int steps;  // of 0.001
  };
  const Case cases[] = {
      {selvorin::earth_moon_mu, {1.2, 0.0, 0.0, -1.04935751}, 2000},
      {0.012277471, {0.994, 0.0, 0.0, -2.00158510637908252240537862224}, 2000},
      {0.012150584395829193, {0.8567678285004178, 0.0, 0.0, -0.14693135696819282}, 2000},
      {0.3, {0.1, 0.4, 0.3, -0.2}, 300},
  };
  constexpr double d = 1e-7;
  for (const Case& c : cases) {
    set_mass_fractions(c.mu);
    Variational v = dynamics::with_identity(c.start[0], c.start[1], c.start[2], c.start[3]);
    for (int i = 0; i < c.steps; ++i) dynamics::rk4_step(v, 0.001, dynamics::VariationalRates<>{});
    double size = 0.0;
    for (std::size_t k = dynamics::planar_size; k < v.size(); ++k)
      size = std::fmax(size, std::fabs(v[k]));
    for (std::size_t j = 0; j < 4; ++j) {
      Planar up = c.start, down = c.start;
      up[j] += d;
      down[j] -= d;
      const double width = up[j] - down[j];  // 2 d as the doubles have it
      for (int i = 0; i < c.steps; ++i) {
        dynamics::rk4_step(up, 0.001, dynamics::PlanarRates<>{});
        dynamics::rk4_step(down, 0.001, dynamics::PlanarRates<>{});
      }
      for (std::size_t i = 0; i < 4; ++i) {
        const double difference = (up[i] - down[i]) / width;
        EXPECT_NEAR(v[phi(i, j)], difference, 1e-6 * size)
            << "mu " << c.mu << " Phi[" << i << "][" << j << "]";
      }
    }
  }
}

// At the start Phi is the identity, and a step of Phi' = A Phi moves only
// the rows the formulas say: with the identity, Phi2j' = (Uxx, Uxy, 0, 2)
// and Phi3j' = (Uxy, Uyy, -2, 0); on the axis (y = 0) Uxy = 0.
TEST(Variational, RatesAtTheIdentityAreTheMatrixA) {
  set_mass_fractions(selvorin::earth_moon_mu);
  const Variational v = dynamics::with_identity(1.2, 0.0, 0.0, -1.04935751);
  Variational r{};
  dynamics::variational_rates(v, r);
  // Rows 0 and 1 of A: (0, 0, 1, 0) and (0, 0, 0, 1).
  const double a01[2][4] = {{0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(r[phi(i, j)], a01[i][j]) << i << j;
  }
  EXPECT_EQ(r[phi(2, 1)], 0.0);  // Uxy on the axis
  EXPECT_EQ(r[phi(3, 0)], 0.0);
  EXPECT_EQ(r[phi(2, 3)], 2.0);
  EXPECT_EQ(r[phi(3, 2)], -2.0);
  EXPECT_EQ(r[phi(2, 2)], 0.0);
  EXPECT_EQ(r[phi(3, 3)], 0.0);
  // Uxx and Uyy at (1.2, 0), in plain double (a check, not the rule):
  // 1 - p + 3 p (mustar/r1^3 and mu/r2^3 summed as p, the tides 3 p).
  const double r1 = 1.2 + mu, r2 = 1.2 - mustar;
  const double p = mustar / (r1 * r1 * r1) + mu / (r2 * r2 * r2);
  EXPECT_NEAR(r[phi(2, 0)], 1 + 2 * p, 1e-13);
  EXPECT_NEAR(r[phi(3, 1)], 1 - p, 1e-13);
}

}  // namespace
