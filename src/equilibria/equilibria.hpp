// The five equilibrium points of the rotating frame (the Lagrange points) for
// a mass fraction mu, their Jacobi constants, and 2 Omega(x, y), the function
// whose level curves are the zero-velocity curves: all in the run's
// arithmetic (the extended type of numeric/ext.hpp, each value rounded to
// double once), so they are the same bits on every machine.
//
// The frame is the run's: the larger body (mass 1 - mu) at (-mu, 0), the
// smaller (mass mu) at (1 - mu, 0), one distance unit between them.
#pragma once

#include <array>

#include "numeric/ext.hpp"

namespace equilibria {

// Which body a point lies nearer to.
enum class Body { primary, secondary, both };

struct Point {
  const char* name;        // "L1" ... "L5"
  double x;                // [distance units]
  double y;                // [distance units]
  double jacobi;           // C = 2 Omega(x, y) at rest [distance units^2 / time unit^2]
  double nearer_distance;  // from the nearer body [distance units]
  Body nearer;
};

// L1 (between the bodies), L2 (beyond the smaller), L3 (beyond the larger),
// L4 (ahead of the smaller, y > 0) and L5 (behind it), in that order, for
// 0 <= mu <= 0.5 (std::domain_error otherwise).
//
// The collinear points come from their quintics in gamma, the distance from
// the nearer body (below), solved by Newton's method in the extended type
// from the series start; L4 and L5 are (1/2 - mu, +-sqrt(3)/2). With mu = 0
// the smaller body has no mass and L1 and L2 sit on it (gamma = 0), C = 3.
template <class T = numeric::ext>
std::array<Point, 5> points(double mu);

// 2 Omega(x, y) = x^2 + y^2 + 2 (1 - mu)/r1 + 2 mu/r2, r1 and r2 the distances
// to the larger and the smaller body, in the extended type and rounded to
// double once: the Jacobi constant of a body at rest at (x, y), as the CSV's
// jacobi column has it. +infinity at a body with mass and where the value is
// beyond a double. 0 <= mu <= 0.5.
template <class T = numeric::ext>
double two_omega(double mu, double x, double y);

// The Jacobi constant of a body at (x, y) moving at (vx, vy) in the
// rotating frame, C = 2 Omega(x, y) - (vx^2 + vy^2), the same way, rounded
// once; a finite state (std::domain_error otherwise). +-infinity where the
// value is beyond a double.
template <class T = numeric::ext>
double jacobi_constant(double mu, double x, double y, double vx, double vy);

// Newton's method on a collinear point's quintic p(gamma) = 0, as points()
// solves it, for the tests: the root, and the iterations it took.
enum class Collinear { l1, l2, l3 };
struct Root {
  double gamma;  // the distance from the nearer body [distance units], rounded
  int iterations;
};
template <class T = numeric::ext>
Root collinear_root(Collinear which, double mu);

// The most iterations collinear_root takes before it stops.
constexpr int most_iterations = 100;

}  // namespace equilibria
