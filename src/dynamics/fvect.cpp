#include "dynamics/dynamics.hpp"

using numeric::ext;
using numeric::root;
using numeric::store;
using numeric::to_double;

double mu = 0.0;
double mustar = 0.0;

namespace {

// Each build calls one of the two forms below; the other stays unused.

// fvect for the x87. x + mu, x - mustar and the cubes are written at each
// use: GCC works each out once anyway, and with them named it kept x - mustar
// in an 80-bit spill on the way to its division (some 20 ns per step).
[[maybe_unused]] void fvect_x87(const matrix& X, matrix& F) {
  const double x = X.M[2];   // distance units
  const double y = X.M[3];   // distance units
  const double vx = X.M[4];  // distance units per time unit
  const double vy = X.M[5];  // distance units per time unit

  // The two distances are stored straight into variables of their own: as
  // values handed back by to_double they would share one scratch slot, and
  // the compiler would move r1 out of its way through an SSE register and
  // back, two more memory round trips on the way to the divisions.
  double r1;  // r1 = sqrt((x + mu)^2 + y^2), distance to the Earth
  store(r1, root(to_double(sqr(to_double(ext(x) + mu)) + sqr(y))));
  double r2;  // r2 = sqrt((x - mustar)^2 + y^2), distance to the Moon
  store(r2, root(to_double(sqr(to_double(ext(x) - mustar)) + sqr(y))));

  F.M[1] = 1.0;  // dt/dt
  F.M[2] = vx;   // dx/dt
  F.M[3] = vy;   // dy/dt

  // ax = 2 vy + x - (x + mu) mustar / r1^3 - (x - mustar) mu / r2^3
  ext a = ext(vy) * 2 + x;
  a = a - ((ext(x) + mu) * mustar) / cube(r1);
  a = a - ((ext(x) - mustar) * mu) / cube(r2);
  store(F.M[4], a);

  // ay = -2 vx + y - y mustar / r1^3 - y mu / r2^3
  a = ext(vx) * -2 + y;
  a = a - (ext(y) * mustar) / cube(r1);
  a = a - (ext(y) * mu) / cube(r2);
  store(F.M[5], a);
}

// fvect for soft_ext: the same operations in the same order, with x + mu,
// x - mustar, y^2 and the cubes worked out once each. GCC does not merge repeated
// soft_ext operations (8% fewer instructions per step this way). The sums of
// two doubles take the short way of numeric::sum, without converting them,
// the sums that end as doubles are rounded twice in one go (store_sum,
// store_difference), and so are the roots (rounded_root).
[[maybe_unused]] void fvect_soft(const matrix& X, matrix& F) {
  const double x = X.M[2];   // distance units
  const double y = X.M[3];   // distance units
  const double vx = X.M[4];  // distance units per time unit
  const double vy = X.M[5];  // distance units per time unit

  const ext to_earth_x = numeric::sum(x, mu);      // x + mu, unrounded
  const ext to_moon_x = numeric::sum(x, -mustar);  // x - mustar, unrounded
  const ext y_squared = sqr(y);
  double r1_squared, r2_squared;
  numeric::store_sum(r1_squared, sqr(to_double(to_earth_x)), y_squared);
  numeric::store_sum(r2_squared, sqr(to_double(to_moon_x)), y_squared);
  const double r1 = numeric::rounded_root(r1_squared);  // to the Earth
  const double r2 = numeric::rounded_root(r2_squared);  // to the Moon
  const ext r1_cubed = cube(r1);
  const ext r2_cubed = cube(r2);

  F.M[1] = 1.0;  // dt/dt
  F.M[2] = vx;   // dx/dt
  F.M[3] = vy;   // dy/dt

  // ax = 2 vy + x - (x + mu) mustar / r1^3 - (x - mustar) mu / r2^3
  ext a = numeric::sum_twice(x, vy);
  a = a - (to_earth_x * mustar) / r1_cubed;
  numeric::store_difference(F.M[4], a, (to_moon_x * mu) / r2_cubed);

  // ay = -2 vx + y - y mustar / r1^3 - y mu / r2^3
  a = numeric::sum_twice(y, -vx);
  a = a - numeric::product(y, mustar) / r1_cubed;
  numeric::store_difference(F.M[5], a, numeric::product(y, mu) / r2_cubed);
}

}  // namespace

void fvect(const matrix& X, matrix& F) {
  if constexpr (numeric::ext_is_hardware) {
    fvect_x87(X, F);
  } else {
    fvect_soft(X, F);
  }
}
