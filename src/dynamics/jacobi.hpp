// The Jacobi constant, the integral of motion of the turning frame: a check on
// the stepper, not part of the run.
#pragma once

#include "dynamics/dynamics.hpp"

// C = x^2 + y^2 + 2 mustar/r1 + 2 mu/r2 - (vx^2 + vy^2), in plain long
// double (a measure, not the run's arithmetic). Reads mu and mustar as the
// run sets them.
long double jacobi(const matrix& X);

// The Jacobi constant under the run's rounding rule, the same bits on every
// machine: r1^2 = (x + mu)^2 + y^2 and r2^2 = (x - mustar)^2 + y^2 as the
// searches work them out (the difference rounded to double, squared in T,
// the squares summed in T and the sum rounded to double), r1 and r2 their
// roots in T, then
//   C = x^2 + y^2 + 2 mustar / r1 + 2 mu / r2 - (vx^2 + vy^2)
// left to right, every operation in T and C rounded to double once.
// +infinity where it could not be finite or would fault: at a body's centre
// (r1^2 or r2^2 below 2^-1000) and where a coordinate or a speed is 2^500 or
// more in magnitude.
template <class T = numeric::ext>
double run_jacobi(const matrix& X);
