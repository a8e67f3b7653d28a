// The run's step in plain long double, written straight from the formulas of
// the equations of motion and the Runge-Kutta method: every intermediate a
// long double, a double only where the method stores one, the trial times
// computed too. Where long double is the x87's it gives the program's step
// to the bit, without the program's shortcuts; the benchmark checks that
// over a whole run before it times the two side by side.
#pragma once

#include "dynamics/dynamics.hpp"

#if SELVORIN_HAVE_X87
namespace bench {

// F = f(X), as fvect.
void plain_fvect(const matrix& X, matrix& F);

// One Runge-Kutta step of size h over slots 1 to 5 of X, as rk(5, X, h, 1).
void plain_step(matrix& X, double h);

}  // namespace bench
#endif
