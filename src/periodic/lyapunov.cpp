#include "periodic/lyapunov.hpp"

#include <cmath>

#include "dynamics/dynamics.hpp"
#include "numeric/ext.hpp"

namespace periodic {

using numeric::ext;

Guess lyapunov_guess(double x_point, double amplitude) {
  // r1 = |xL + mu|, r2 = |xL - mustar|, each rounded to double
  const double r1 = std::fabs(numeric::to_double(numeric::sum(x_point, mu)));
  const double r2 = std::fabs(numeric::to_double(numeric::sum(x_point, -mustar)));
  // c2 = mustar/r1^3 + mu/r2^3
  const ext c2 = ext(mustar) / numeric::cubed(r1) + ext(mu) / numeric::cubed(r2);
  const double c = numeric::to_double(c2);
  // w^2 = (2 - c2 + sqrt(9 c2^2 - 8 c2)) / 2
  const ext root = numeric::root(numeric::to_double(numeric::product(c, c) * 9.0 - c2 * 8.0));
  const ext w_squared = (ext(2) - c2 + root) * 0.5;
  const ext uxx = ext(1) + c2 * 2.0;  // Uxx = 1 + 2 c2
  Guess g;
  numeric::store_sum(g.x0, ext(amplitude), x_point);                    // xL + A
  numeric::store(g.vy0, ext(0) - (w_squared + uxx) * amplitude * 0.5);  // -A (w^2 + Uxx) / 2
  return g;
}

}  // namespace periodic
