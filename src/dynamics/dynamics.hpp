// Orbit dynamics of the planar circular restricted three-body problem for the
// Earth-Moon pair, in the frame that turns with the two bodies: the state
// record, the equations of motion and the fourth-order Runge-Kutta stepper.
//
// Units: 1 distance unit = 238,000 miles (the Earth-Moon distance),
// 1 time unit = 4.35 days. The Earth sits at (-mu, 0), the Moon at (mustar, 0).
#pragma once

#include <cstdint>

#include "numeric/ext.hpp"

// The state record. Slots are numbered from 1; slot 0 and slots 6 to 10 are
// never read.
struct matrix {
  double M[11];  // 1: t [time units], 2: x, 3: y [distance units],
                 // 4: dx/dt, 5: dy/dt [distance units per time unit]
};

// The Moon's and the Earth's fractions of the pair's total mass. Set once,
// through set_mass_fractions, before the first step; read-only afterwards.
extern double mu;      // selvorin::earth_moon_mu in the run
extern double mustar;  // 1 - mu

// mu = moon; mustar = 1 - mu, computed in the extended type and rounded to
// double.
void set_mass_fractions(double moon);

// invalue^2 in the extended type T, handed back unrounded.
template <class T = numeric::ext>
[[gnu::always_inline]] inline T sqr(double invalue) {
  return numeric::product<T>(invalue, invalue);
}

// fvect and rk are written once, over the extended type T: the run computes
// in numeric::ext (fvect(X, F), rk(n, X, h, nstep)); where long double is the
// x87's, they are built over soft_ext as well, so that the two can be
// compared side by side.

// Derivative of the state X: F[1..5] = (1, vx, vy, ax, ay) with the gravity of
// both bodies and the Coriolis and centrifugal terms of the turning frame.
// Writes slots 1 to 5 of F only.
template <class T = numeric::ext>
void fvect(const matrix& X, matrix& F);

// Advances slots 1 to n of X by nstep classical Runge-Kutta steps of size h.
// Only slots 1 to 5 have a derivative: n above 5 advances those five, and
// with n below 5 the slots n+1 to 5 are held at their values in X. nstep < 1
// takes no step.
template <class T = numeric::ext>
void rk(std::int16_t n, matrix& X, double h, std::int16_t nstep);
