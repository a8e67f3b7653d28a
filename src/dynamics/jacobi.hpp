// The Jacobi constant, the integral of motion of the turning frame: a check on
// the stepper, not part of the run.
#pragma once

#include "dynamics/dynamics.hpp"

// C = x^2 + y^2 + 2 mustar/r1 + 2 mu/r2 - (vx^2 + vy^2), in plain long
// double (a measure, not the run's arithmetic). Reads mu and mustar as the
// run sets them.
long double jacobi(const matrix& X);
