#include "dynamics/dynamics.hpp"

using numeric::store;
using numeric::store_difference;
using numeric::to_double;

double mu = 0.0;
double mustar = 0.0;

void set_mass_fractions(double moon) {
  mu = moon;
  mustar = to_double(numeric::ext(1) - mu);
}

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
