// Symmetric periodic orbits of the planar restricted three-body problem: a
// start on the x-axis at (x0, 0) moving at (0, vy0) whose k-th later
// crossing of the axis is perpendicular (vx = 0 there) closes after twice
// that time, by the symmetry y -> -y, t -> -t. The corrector finds vy0 by
// Newton's method on the crossing's vx, its derivative from the transition
// matrix integrated with the state (dynamics/variational.hpp) and the
// crossing refined inside its step (dynamics/crossing.hpp), all in the run's
// arithmetic. Reads mu and mustar as set_mass_fractions sets them.
#pragma once

#include <optional>
#include <string>

#include "dynamics/crossing.hpp"
#include "dynamics/variational.hpp"

namespace periodic {

// The integrator of the orbits and their transition matrices.
enum class Method {
  dop853,  // the eighth-order Dormand-Prince method, its steps controlled to ode_tolerance
  rk4,     // classical Runge-Kutta with the fixed step
};

// How the orbits are integrated and when Newton is done.
struct Settings {
  int crossing = 1;  // k: the k-th crossing is half the period
  Method method = Method::dop853;
  double ode_tolerance = 1e-13;  // DOP853's tol, relative and absolute
  double step = 1e-5;            // RK4's step h [time units]
  double time_limit = 100.0;     // no half period beyond it [time units]
  int most_iterations = 25;      // Newton's iterations at most
  double tolerance = 1e-12;      // |vx| at the crossing [distance units per time unit]
  // Newton also stops where the correction it asks for is below this part
  // of max(1, |vy0|) (2^-40, 9.1e-13): the rounding of the steps, grown
  // by the orbit's instability, leaves |vx| above 1e-12 on unstable orbits
  // (6.7e-12 on the L1 family at x0 = 0.87 with RK4's 1e-5), where
  // Newton's corrections then wander in the last few digits.
  double rounding_floor = 0x1p-40;
  // An orbit that comes nearer a body's centre than its radius hits it; a
  // body without a radius (0) is hit within the collision distance.
  double primary_radius = 0.0;               // [distance units]
  double secondary_radius = 0.0;             // [distance units]
  double collision_distance = 1e-3;          // [distance units]
  std::string primary_name = "the primary";  // for messages
  std::string secondary_name = "the secondary";
};

// The k-th crossing of the start (x0, 0, 0, vy0) with its transition matrix,
// and what Newton needs of it.
struct HalfOrbit {
  dynamics::Crossing<dynamics::variational_size> crossing;
  // d vx_c / d vy0 and d vx_c / d x0 at the crossing, the shift of the
  // crossing's time included: Phi[2][j] - (ax / vy) Phi[1][j] [per time unit].
  double dvx_dvy0;
  double dvx_dx0;
};

// Why a half orbit or a correction has no answer.
enum class Trouble {
  none,
  no_crossing,     // the k-th crossing does not come before the time limit
  hits_primary,    // the orbit passes within the primary's radius (or the collision distance)
  hits_secondary,  // the same for the secondary
  diverging,       // Newton's steps leave the plane's sensible range or stop helping
  slow,            // not within the tolerance after the iterations allowed
};

// The k-th crossing from (x0, 0, 0, vy0), or the trouble.
std::optional<HalfOrbit> half_orbit(double x0, double vy0, const Settings& settings,
                                    Trouble& trouble);

struct Corrected {
  double x0;           // [distance units]
  double vy0;          // [distance units per time unit]
  double half_period;  // the k-th crossing's time [time units]
  double period;       // twice that [time units]
  double jacobi;       // C = x^2 + y^2 + 2 mustar/r1 + 2 mu/r2 - v^2 at the start
  int iterations;      // Newton's corrections made
  double final_vx;     // |vx| at the crossing of vy0
  HalfOrbit half;      // the half orbit of vy0
};

struct Failure {
  Trouble trouble = Trouble::none;
  int iterations = 0;    // corrections made before it
  double vy0 = 0.0;      // the last vy0 tried [distance units per time unit]
  double best_vx = 0.0;  // the least |vx| reached, where one was [distance units per time unit]
  bool any_vx = false;   // whether a crossing was reached at all
};

// One Newton iteration's half orbit from (x0, vy0), told to `failure` as
// it goes: the iteration and vy0 tried, the trouble where it has none, the
// least |vx| reached where it has one.
std::optional<HalfOrbit> tried_half_orbit(double x0, double vy0, int iteration,
                                          const Settings& settings, Failure& failure);

// Newton on vy0 from the guess: vy0 -= vx_c / (d vx_c / d vy0) until
// |vx_c| <= tolerance, or the correction is below the rounding floor.
std::optional<Corrected> correct(double x0, double vy_guess, const Settings& settings,
                                 Failure& failure);

// Whether a Newton step from `now` to `next` is below the rounding floor.
bool below_floor(double next, double now, const Settings& settings);

// The Jacobi constant of (x, y, vx, vy) in the run's arithmetic, r1 and r2
// rounded as fvect rounds them.
double jacobi_constant(double x, double y, double vx, double vy);

// The trouble in words, for messages: "the 3rd crossing of the x-axis does
// not come before t = 100".
std::string describe(Trouble trouble, const Settings& settings);

}  // namespace periodic
