// The equations of motion with the variational equations beside them: the
// planar state (x, y, vx, vy) and its 4 x 4 state transition matrix
// Phi = d state(t) / d state(0), moved together by Phi' = A Phi, with
//
//       | 0    0    1  0 |
//   A = | 0    0    0  1 |      Uxx = 1 - mustar/r1^3 - mu/r2^3
//       | Uxx  Uxy  0  2 |            + 3 mustar (x+mu)^2/r1^5 + 3 mu (x-mustar)^2/r2^5
//       | Uxy  Uyy -2  0 |      Uyy = 1 - mustar/r1^3 - mu/r2^3 + 3 mustar y^2/r1^5 + 3 mu y^2/r2^5
//                               Uxy = 3 mustar (x+mu) y/r1^5 + 3 mu (x-mustar) y/r2^5
//
// the partial derivatives of the accelerations that fvect computes. Under the
// run's rounding rule: the state's rates are fvect's, to the bit; the
// partials stay extended, each rate of Phi is rounded to double once. Reads
// mu and mustar as set_mass_fractions sets them.
#pragma once

#include <cstddef>

#include "dynamics/dynamics.hpp"
#include "dynamics/fixed_step.hpp"

namespace dynamics {

// Slots 0 to 3: x, y [distance units], vx, vy [distance units per time
// unit]; slots 4 + 4 i + j: Phi[i][j], row i (the state at t), column j
// (the start's component).
constexpr std::size_t planar_size = 4;
constexpr std::size_t variational_size = planar_size + planar_size * planar_size;
using Planar = State<planar_size>;
using Variational = State<variational_size>;

// The slot of Phi[i][j].
constexpr std::size_t phi(std::size_t i, std::size_t j) {
  return planar_size + planar_size * i + j;
}

// The state (x, y, vx, vy) with Phi = the identity.
Variational with_identity(double x, double y, double vx, double vy);

// The rates of the planar state alone: (vx, vy, ax, ay) as fvect has them.
template <class T = numeric::ext>
void planar_rates(const Planar& s, Planar& rates);

// The rates of the state and of Phi.
template <class T = numeric::ext>
void variational_rates(const Variational& s, Variational& rates);

// The two as arguments of the steppers.
template <class T = numeric::ext>
struct PlanarRates {
  void operator()(const Planar& s, Planar& r) const { planar_rates<T>(s, r); }
};
template <class T = numeric::ext>
struct VariationalRates {
  void operator()(const Variational& s, Variational& r) const { variational_rates<T>(s, r); }
};

}  // namespace dynamics
