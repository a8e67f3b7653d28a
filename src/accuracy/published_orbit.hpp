// The built-in start as a periodic orbit of the literature: with the
// y-velocity to more digits it is the orbit of Shampine and Gordon, Computer
// Solution of Ordinary Differential Equations (1975), a test of ODE solvers
// since, for mu = 1/82.45. The run's vy, -1.04935751, is this one rounded to
// eight decimals.
#pragma once

#include "accuracy/plain_equations.hpp"

namespace selvorin::accuracy {

constexpr double published_vy = -1.04935750983031990726;     // [distance units per time unit]
constexpr double published_period = 6.19216933131963970674;  // T [time units]

// (1.2, 0), velocity (0, published_vy).
constexpr PlainState published_start = {1.2, 0.0, 0.0, published_vy};

}  // namespace selvorin::accuracy
