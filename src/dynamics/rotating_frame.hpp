// The equations of motion of the turning frame as a system of four doubles
// (x, y, vx, vy) for the adaptive steppers (dop853.hpp): fvect's derivative,
// to the bit. The time is not read (the problem is autonomous).
#pragma once

#include <array>

#include "dynamics/dynamics.hpp"

namespace dynamics {

template <class T = numeric::ext>
struct rotating_frame {
  using state = std::array<double, 4>;  // x, y [distance units], vx, vy [per time unit]

  void operator()(const state& s, state& dsdt, double /*t*/) const {
    matrix X;
    matrix F;
    X.M[2] = s[0];
    X.M[3] = s[1];
    X.M[4] = s[2];
    X.M[5] = s[3];
    fvect<T>(X, F);
    dsdt = {F.M[2], F.M[3], F.M[4], F.M[5]};  // vx, vy, ax, ay
  }
};

}  // namespace dynamics
