/*
 * Computes the Jacobi constant from a state's position and velocity, without reading its time.
 */
#include "dynamics/jacobi.hpp"

#include <cmath>

long double jacobi(const matrix& X) {
  const long double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  // The bodies lie on the x axis, the Earth at -mu and the Moon at mustar.
  const long double r1 = std::sqrt((x + mu) * (x + mu) + y * y);          // to the Earth
  const long double r2 = std::sqrt((x - mustar) * (x - mustar) + y * y);  // to the Moon
  return x * x + y * y + 2 * mustar / r1 + 2 * mu / r2 - (vx * vx + vy * vy);
}
