#include "dynamics/dynamics.hpp"

using numeric::ext;
using numeric::root;
using numeric::store;
using numeric::to_double;

double mu = 0.0;
double mustar = 0.0;

void fvect(const matrix& X, matrix& F) {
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

  // The cubes and x + mu, x - mustar are written out at each use: GCC works
  // each out once for the x87 anyway, and with them named it kept x - mustar
  // in an 80-bit spill on the way to its division (some 20 ns per step).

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
