#include "dynamics/dynamics.hpp"

#include <cmath>
#include <cstdint>

#include "numeric/two_double.hpp"

using numeric::store;
using numeric::store_difference;
using numeric::to_double;

double mu = 0.0;
double mustar = 0.0;

void set_mass_fractions(double moon) {
  mu = moon;
  mustar = to_double(numeric::ext(1) - mu);
}

namespace {

// Whether |v| lies in [2^-80, 2^80] (false for zeros, infinities and NaNs).
bool moderate(double v) { return numeric::two::magnitude_within(v, 0x1p-80, 0x1p80); }

// ax and ay stored into F from an estimate in two doubles, where its test
// settles their rounding; false where it does not, F[4] and F[5] then
// undefined. With every coordinate, velocity and mass fraction within 2^-80
// to 2^80 in magnitude, every value below stays well inside the double's
// range (the distances within 2^-80 to 2^82, the terms within 2^-460 to
// 2^410), so that the estimate is within 2^-98 of the sum of its terms'
// magnitudes, and no operation of the chain as written can fault.
//
// The chain as written rounds to 64 bits at each operation, each rounding
// moving its value by at most u = 2^-64 of it. For ax, a - t1 - t2 with
// a = 2 vy + x, t1 = (x + mu) mustar / r1^3 and t2 = (x - mustar) mu /
// r2^3: a is rounded once; t1 five times (x + mu, the product, the square,
// the cube and the quotient), t2 five times; a - t1 once and the last
// difference once. So the chain's value lies within u (3 |a| + 7 |t1| + 6
// |t2|) (1 + 2^-59) of the exact value of the expression in the doubles,
// and ay, with one rounding fewer in each term, within less. The bound
// takes it from the estimates of the terms, raised by 2^-10 for their own
// error and that of the bound's arithmetic.
[[gnu::noinline]] bool accelerations_by_estimate(double x, double y, double vx, double vy,
                                                 double r1_squared, double r2_squared, matrix& F) {
  using numeric::two::two_double;
  if (!(moderate(x) && moderate(y) && moderate(vx) && moderate(vy) && moderate(mu) &&
        moderate(mustar))) {
    return false;
  }
  const double r1 = numeric::rounded_root<numeric::soft_ext>(r1_squared);
  const double r2 = numeric::rounded_root<numeric::soft_ext>(r2_squared);
  // The pulls per unit of coordinate, mustar / r1^3 and mu / r2^3.
  const two_double earth_pull = numeric::two::over(mustar, numeric::two::cube(r1));
  const two_double moon_pull = numeric::two::over(mu, numeric::two::cube(r2));
  const auto settle = [](double& slot, two_double first, two_double pull_earth,
                         two_double pull_moon) {
    const two_double a = numeric::two::difference(first, pull_earth, pull_moon);
    // Its constants: tools/bounds.py, "accelerations".
    const double bound = 0x1.004p-64 * (3 * std::fabs(first.hi) + 7 * std::fabs(pull_earth.hi) +
                                        6 * std::fabs(pull_moon.hi));
    slot = a.hi;
    return numeric::two::settles_rounding(a, bound);
  };
  using numeric::two::exact_sum;
  using numeric::two::times;
  // ax = 2 vy + x - (x + mu) mustar / r1^3 - (x - mustar) mu / r2^3
  const bool ax = settle(F.M[4], exact_sum(x, 2 * vy), times(earth_pull, exact_sum(x, mu)),
                         times(moon_pull, exact_sum(x, -mustar)));
  // ay = -2 vx + y - y mustar / r1^3 - y mu / r2^3
  const bool ay = settle(F.M[5], exact_sum(y, -2 * vx), times(earth_pull, y), times(moon_pull, y));
  return ax && ay;
}

}  // namespace

// Each repeated value is named once, where it is first needed: the compiler
// merges repeated x87 operations itself but not repeated soft_ext ones, and
// on the x87 a value worked out long before its use stays in a register of
// the stack, or is spilled, all the while.
template <class T>
void fvect(const matrix& X, matrix& F) {
  const double x = X.M[2];   // distance units
  const double y = X.M[3];   // distance units
  const double vx = X.M[4];  // distance units per time unit
  const double vy = X.M[5];  // distance units per time unit

  // r1^2 = (x + mu)^2 + y^2, r1 the distance to the Earth
  const T to_earth_x = numeric::sum<T>(x, mu);  // x + mu
  const T y_squared = sqr<T>(y);
  double r1_squared;
  numeric::store_sum_of_squares(r1_squared, numeric::squared_rounded_sum(to_earth_x, x, mu),
                                y_squared);
  // r2^2 = (x - mustar)^2 + y^2, r2 the distance to the Moon
  const T to_moon_x = numeric::sum<T>(x, -mustar);  // x - mustar
  double r2_squared;
  numeric::store_sum_of_squares(r2_squared, numeric::squared_rounded_sum(to_moon_x, x, -mustar),
                                y_squared);

  F.M[1] = 1.0;  // dt/dt
  F.M[2] = vx;   // dx/dt
  F.M[3] = vy;   // dy/dt

  if constexpr (numeric::estimates_first<T>) {
    if (accelerations_by_estimate(x, y, vx, vy, r1_squared, r2_squared, F)) [[likely]]
      return;
  }

  // ax = 2 vy + x - (x + mu) mustar / r1^3 - (x - mustar) mu / r2^3
  T a = numeric::sum_twice<T>(x, vy);
  const T r1_cubed = numeric::cube_of_rounded_root<T>(r1_squared);  // r1 = sqrt(r1^2), cubed
  a = a - (to_earth_x * mustar) / r1_cubed;
  const T r2_cubed = numeric::cube_of_rounded_root<T>(r2_squared);  // r2 = sqrt(r2^2), cubed
  store_difference(F.M[4], a, (to_moon_x * mu) / r2_cubed);

  // ay = -2 vx + y - y mustar / r1^3 - y mu / r2^3
  a = numeric::sum_twice<T>(y, -vx);
  a = a - numeric::product<T>(y, mustar) / r1_cubed;
  store_difference(F.M[5], a, numeric::product<T>(y, mu) / r2_cubed);
}

template void fvect<numeric::soft_ext>(const matrix& X, matrix& F);
#if SELVORIN_HAVE_X87
template void fvect<long double>(const matrix& X, matrix& F);
#endif
