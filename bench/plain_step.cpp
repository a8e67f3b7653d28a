#include "plain_step.hpp"

#include <cmath>

#if SELVORIN_HAVE_X87
namespace bench {

using ld = long double;

void plain_fvect(const matrix& X, matrix& F) {
  const double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  const double earth_x = static_cast<double>(ld(x) + mu);     // x + mu
  const double moon_x = static_cast<double>(ld(x) - mustar);  // x - mustar
  const double r1_squared = static_cast<double>(ld(earth_x) * earth_x + ld(y) * y);
  const double r2_squared = static_cast<double>(ld(moon_x) * moon_x + ld(y) * y);
  const double r1 = static_cast<double>(std::sqrt(ld(r1_squared)));  // to the Earth
  const double r2 = static_cast<double>(std::sqrt(ld(r2_squared)));  // to the Moon
  F.M[1] = 1.0;
  F.M[2] = vx;
  F.M[3] = vy;
  // ax = 2 vy + x - (x + mu) mustar / r1^3 - (x - mustar) mu / r2^3
  ld a = ld(vy) * 2 + x;
  a = a - (ld(x) + mu) * mustar / ((ld(r1) * r1) * r1);
  a = a - (ld(x) - mustar) * mu / ((ld(r2) * r2) * r2);
  F.M[4] = static_cast<double>(a);
  // ay = -2 vx + y - y mustar / r1^3 - y mu / r2^3
  a = ld(vx) * -2 + y;
  a = a - ld(y) * mustar / ((ld(r1) * r1) * r1);
  a = a - ld(y) * mu / ((ld(r2) * r2) * r2);
  F.M[5] = static_cast<double>(a);
}

void plain_step(matrix& X, double h) {
  matrix f1, f2, f3, f4, y;
  plain_fvect(X, f1);  // k1 = f(X)
  for (int i = 1; i <= 5; ++i) y.M[i] = static_cast<double>(f1.M[i] * (0.5L * h) + X.M[i]);
  plain_fvect(y, f2);  // k2 = f(X + h/2 k1)
  for (int i = 1; i <= 5; ++i) y.M[i] = static_cast<double>(f2.M[i] * (0.5L * h) + X.M[i]);
  plain_fvect(y, f3);  // k3 = f(X + h/2 k2)
  for (int i = 1; i <= 5; ++i) y.M[i] = static_cast<double>(f3.M[i] * ld(h) + X.M[i]);
  plain_fvect(y, f4);  // k4 = f(X + h k3)
  // X += h/6 (k1 + 2 k2 + 2 k3 + k4)
  for (int i = 1; i <= 5; ++i) {
    const ld k = ((ld(f1.M[i]) + ld(f2.M[i]) * 2) + ld(f3.M[i]) * 2) + f4.M[i];
    X.M[i] = static_cast<double>(k * (ld(h) / 6) + X.M[i]);
  }
}

}  // namespace bench
#endif
