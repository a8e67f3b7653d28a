// The Runge-Kutta stepper: its bookkeeping, its order and the physics it keeps.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dynamics/dynamics.hpp"
#include "dynamics/jacobi.hpp"
#include "numeric/fault.hpp"
#include "selvorin/constants.hpp"
#include "testing/expect_fault.hpp"

namespace {

void set_masses() { set_mass_fractions(selvorin::earth_moon_mu); }

matrix initial_state() {
  matrix X{};
  X.M[2] = 1.2;
  X.M[5] = -1.04935751;
  return X;
}

bool same_slots(const matrix& a, const matrix& b) {
  return std::equal(std::begin(a.M), std::end(a.M), std::begin(b.M));
}

TEST(Rk, ZeroStepsLeaveTheStateAlone) {
  set_masses();
  matrix X = initial_state();
  const matrix before = X;
  rk(5, X, 0.001, 0);
  EXPECT_TRUE(same_slots(X, before));
  rk(5, X, 0.001, -3);
  EXPECT_TRUE(same_slots(X, before));
}

TEST(Rk, TwoStepsInOneCallEqualTwoCalls) {
  set_masses();
  matrix once = initial_state();
  matrix twice = initial_state();
  rk(5, once, 0.001, 2);
  rk(5, twice, 0.001, 1);
  rk(5, twice, 0.001, 1);
  EXPECT_TRUE(same_slots(once, twice));
  EXPECT_NE(once.M[2], 1.2);
}

TEST(Rk, SlotsAboveNAreLeftAsTheyWere) {
  set_masses();
  matrix X = initial_state();
  for (int slot = 6; slot <= 10; ++slot) X.M[slot] = 100.0 + slot;
  X.M[0] = -7.0;
  rk(5, X, 0.001, 3);
  EXPECT_EQ(X.M[0], -7.0);
  for (int slot = 6; slot <= 10; ++slot) EXPECT_EQ(X.M[slot], 100.0 + slot) << slot;

  // With n = 3 only t, x and y move; the velocities are held.
  matrix Y = initial_state();
  rk(3, Y, 0.001, 1);
  EXPECT_EQ(Y.M[4], 0.0);
  EXPECT_EQ(Y.M[5], -1.04935751);
  EXPECT_NE(Y.M[3], 0.0);
}

TEST(Rk, TimeAdvancesBySixSixthsOfTheStep) {
  set_masses();
  for (const double h : {0.001, 0.01, 0.25}) {
    matrix X = initial_state();
    X.M[1] = 3.0;
    rk(5, X, h, 1);
    // t + (1 + 2 + 2 + 1) * (h / 6), evaluated in extended precision
    const long double expected = (1.0L + 2 + 2 + 1) * (static_cast<long double>(h) / 6) + 3.0L;
    EXPECT_EQ(X.M[1], static_cast<double>(expected)) << "h=" << h;
  }
}

// Over the built-in run the Jacobi constant drifts by about 8.4e-4 (measured
// with an independent RK4 at this step). A wrong sign or a lost Coriolis term
// makes it drift by more than 0.1.
TEST(Rk, BuiltInRunKeepsTheJacobiConstant) {
  set_masses();
  matrix X = initial_state();
  const long double c0 = jacobi(X);
  long double drift = 0;
  for (int i = 1; i <= 10000; ++i) {
    rk(5, X, 0.001, 1);
    drift = std::max(drift, std::fabs(jacobi(X) - c0));
  }
  EXPECT_LT(drift, 3e-3L);
  EXPECT_GT(drift, 1e-5L);  // the close perigees are not free: the bound is not vacuous
}

// A fourth-order method: on a smooth stretch far from both bodies, halving
// the step divides the error by about 2^4.
TEST(Rk, HalvingTheStepCutsTheErrorSixteenfold) {
  set_masses();
  const double span = 0.4;  // time units, from the built-in start
  auto end_after = [&](int count) {
    matrix X = initial_state();
    rk(5, X, span / count, static_cast<std::int16_t>(count));
    return X;
  };
  const matrix fine = end_after(2560);
  auto error = [&](int count) {
    const matrix X = end_after(count);
    return std::hypot(X.M[2] - fine.M[2], X.M[3] - fine.M[3]);
  };
  const double e1 = error(10), e2 = error(20), e3 = error(40);
  EXPECT_NEAR(e1 / e2, 16.0, 2.5);
  EXPECT_NEAR(e2 / e3, 16.0, 2.5);
}

// Both extended types step alike, to the bit, over the whole built-in run.
TEST(Rk, SoftExtStepsAsTheX87Does) {
#if SELVORIN_HAVE_X87
  set_masses();
  matrix hard = initial_state(), soft = initial_state();
  for (int i = 1; i <= 10000; ++i) {
    rk<long double>(5, hard, 0.001, 1);
    rk<numeric::soft_ext>(5, soft, 0.001, 1);
    ASSERT_TRUE(same_slots(hard, soft)) << "after step " << i;
  }
#else
  GTEST_SKIP() << "no x87 here";
#endif
}

// fvect never reads the time, and rk leaves out a trial time that cannot
// fault; one that can is worked out, and its fault comes first. Here the
// first trial time, DBL_MAX + h/2 = DBL_MAX + 2^970, ties and rounds past
// the largest double; the trial position it would go on to is the Earth's
// centre, (x + h/2 vx, 0) = (-mu, 0), where fvect's 0 / 0 is a stack fault.
template <class T>
void trial_time_faults_first() {
  numeric::arm_fault_traps();
  set_masses();
  matrix X{};
  X.M[1] = DBL_MAX;        // t
  X.M[2] = -mu - 0x1p-10;  // x, exact
  X.M[4] = 0x1p-980;       // vx: h/2 vx = 2^-10
  rk<T>(5, X, 0x1p971, 1);
  std::printf("%g\n", X.M[1]);
}

TEST(RkDeathTest, ATrialTimeThatCanFaultIsWorkedOut) {
  EXPECT_FAULT(trial_time_faults_first<numeric::ext>(), "Overflow");
#if SELVORIN_HAVE_X87
  EXPECT_FAULT(trial_time_faults_first<numeric::soft_ext>(), "Overflow");
#endif
}

// A step faults where the stages, taken in order, first fault. At the
// Earth's centre the first derivative is 0 / 0; the trial position of stage
// 2, x + h/2 vx, would overflow, but may not be worked out before it: its
// velocity is already known then, but the fault of stage 1 comes first.
template <class T>
void first_stage_faults_first() {
  numeric::arm_fault_traps();
  set_masses();
  matrix X{};
  X.M[2] = -mu;
  X.M[4] = DBL_MAX;
  rk<T>(5, X, 4.0, 1);
  std::printf("%g\n", X.M[2]);
}

TEST(RkDeathTest, TheFirstStagesFaultComesFirst) {
  EXPECT_FAULT(first_stage_faults_first<numeric::ext>(), "Stack fault");
#if SELVORIN_HAVE_X87
  EXPECT_FAULT(first_stage_faults_first<numeric::soft_ext>(), "Stack fault");
#endif
}

}  // namespace
