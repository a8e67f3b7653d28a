// The equations of motion as a C++ user would write them for a generic
// integrator: plain doubles on a std::array state, no extended intermediates.
// The peer benchmark and the converged reference both step these.
#pragma once

#include <array>
#include <cmath>

#include "selvorin/constants.hpp"

namespace selvorin::accuracy {

using PlainState =
    std::array<double, 4>;  // x, y [distance units], vx, vy [distance units per time unit]

constexpr double plain_mu = earth_moon_mu;     // the Moon's mass fraction
constexpr double plain_mustar = 1 - plain_mu;  // the Earth's mass fraction

// The built-in start.
constexpr PlainState plain_start = {start_x, start_y, start_vx, start_vy};

// d/dt of the state in the turning frame: the velocity, then Coriolis,
// centrifugal and the attraction of both bodies. State is PlainState or any
// container of the same four values.
struct PlainEquations {
  template <class State>
  void operator()(const State& s, State& dsdt, double /*t*/) const {
    const double x = s[0], y = s[1], vx = s[2], vy = s[3];
    const double r1 = std::sqrt((x + plain_mu) * (x + plain_mu) + y * y);          // to the Earth
    const double r2 = std::sqrt((x - plain_mustar) * (x - plain_mustar) + y * y);  // to the Moon
    const double r1_3 = r1 * r1 * r1;
    const double r2_3 = r2 * r2 * r2;
    dsdt[0] = vx;
    dsdt[1] = vy;
    dsdt[2] =
        2 * vy + x - plain_mustar * (x + plain_mu) / r1_3 - plain_mu * (x - plain_mustar) / r2_3;
    dsdt[3] = -2 * vx + y - plain_mustar * y / r1_3 - plain_mu * y / r2_3;
  }
};

}  // namespace selvorin::accuracy
