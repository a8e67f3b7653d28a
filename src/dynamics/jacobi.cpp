#include "dynamics/jacobi.hpp"

#include <cmath>
#include <limits>

long double jacobi(const matrix& X) {
  const long double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  // The bodies lie on the x axis, the Earth at -mu and the Moon at mustar.
  const long double r1 = std::sqrt((x + mu) * (x + mu) + y * y);          // to the Earth
  const long double r2 = std::sqrt((x - mustar) * (x - mustar) + y * y);  // to the Moon
  return x * x + y * y + 2 * mustar / r1 + 2 * mu / r2 - (vx * vx + vy * vy);
}

namespace {

// (a + b)^2 + c^2 of doubles: a + b rounded to double and squared in T, c
// squared in T, the sum rounded to double.
template <class T>
double squared_distance(double a, double b, double c) {
  const T difference = numeric::sum<T>(a, b);
  double squared;
  numeric::store_sum_of_squares(squared, numeric::squared_rounded_sum(difference, a, b), sqr<T>(c));
  return squared;
}

// |value| < 2^500, asked without a signal for a NaN.
bool moderate(double value) { return std::isless(std::fabs(value), 0x1p500); }

}  // namespace

template <class T>
double run_jacobi(const matrix& X) {
  const double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (!(moderate(x) && moderate(y) && moderate(vx) && moderate(vy))) return infinity;
  const double squared_1 = squared_distance<T>(x, mu, y);       // r1^2, to the larger body
  const double squared_2 = squared_distance<T>(x, -mustar, y);  // r2^2, to the smaller
  if (squared_1 < 0x1p-1000 || squared_2 < 0x1p-1000) return infinity;
  const T r1 = numeric::root<T>(squared_1);
  const T r2 = numeric::root<T>(squared_2);
  const T two = T(2);
  // x^2 + y^2 + 2 mustar / r1 + 2 mu / r2 - (vx^2 + vy^2)
  const T c = numeric::product<T>(x, x) + numeric::product<T>(y, y) + T(mustar) * two / r1 +
              T(mu) * two / r2 - (numeric::product<T>(vx, vx) + numeric::product<T>(vy, vy));
  return numeric::to_double(c);
}

template double run_jacobi<numeric::soft_ext>(const matrix& X);
#if SELVORIN_HAVE_X87
template double run_jacobi<long double>(const matrix& X);
#endif
