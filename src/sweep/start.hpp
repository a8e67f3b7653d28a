// One start of a sweep: the craft stepped from a point of the x-axis with
// the run's own stepper, step by step as selvorin-orbit steps it, and what
// becomes of it: an escape, an impact on a body, or neither within the time.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "dynamics/dynamics.hpp"

namespace sweep {

// The pair of bodies and what ends a start.
struct Bodies {
  double mu = 0;                   // the secondary's fraction of the pair's mass
  std::string primary = "earth";   // in the CSV's outcomes: "impact-earth"
  std::string secondary = "moon";  // "impact-moon"
  double primary_radius = 0;       // [distance units]; 0: a point, no impact
  double secondary_radius = 0;     // [distance units]
  double escape_radius = 10;       // from the centre of mass [distance units]
  std::string length_unit;         // of the system ("miles", "km"); empty in normalized units
  double distance = 0;             // between the bodies: one distance unit [length unit]
  double days_per_time_unit = 0;   // [days]; 0 in normalized units
};

// How each start is stepped: the step and how many.
struct Stepping {
  double step = 0.001;     // [time units], not 0
  std::int64_t steps = 0;  // 1 or more
  bool chaos = false;      // also the fast Lyapunov indicator (sweep/chaos.hpp)
};

enum class Outcome {
  bound,             // neither escaped nor hit a body within the steps
  escape,            // beyond the escape radius at the end of a step
  impact_primary,    // inside the primary's radius at the end of a step (as selvorin-orbit stops)
  impact_secondary,  // inside the secondary's
  inside_primary,    // the start itself lies inside the primary
  inside_secondary,  // inside the secondary
  forbidden,         // no motion there at the Jacobi constant asked for
};

// What became of one start. The distances are the least over the ends of
// steps 1 to the last one taken, as the report's perigee is (the start's own
// for a start inside a body).
struct Fate {
  Outcome outcome = Outcome::bound;
  double t = 0;                // of the escape or impact [time units], as the state holds it
  std::int64_t step = 0;       // the step of it; 0 for a start inside a body
  double least_primary = 0;    // least distance to the primary's centre [distance units]
  double least_secondary = 0;  // to the secondary's [distance units]
  double fli = NAN;            // the fast Lyapunov indicator at the end, where asked
};

// The state at t = 0 at (x0, 0) moving at (0, vy0), as selvorin-orbit's
// --start x0,0,0,vy0 sets it.
matrix start_state(double x0, double vy0);

// vy at (x0, 0) with vx = 0 for the Jacobi constant C, of the sign asked for:
// vy^2 = x0^2 + 2 mustar/|x0 + mu| + 2 mu/|x0 - mustar| - C in the extended
// type, its root rounded to double. False where vy^2 < 0 (no motion there at
// C) or x0 is a body's centre. Reads mu and mustar as set.
bool vy_from_jacobi(double x0, double jacobi, bool positive, double& vy);

// The squared distances to the bodies' centres as the run's searches take
// them (in the extended type, rounded to double) [distance units^2].
double primary_distance_squared(double x, double y);
double secondary_distance_squared(double x, double y);

// Steps the start until it escapes or hits a body, or to the end; the
// bodies' mass fractions must be set (set_mass_fractions).
Fate follow(const Bodies& bodies, const Stepping& stepping, double x0, double vy0);

// Whether the state at (x, y) ends a start: inside a body (as
// selvorin-orbit stops at an impact) or beyond the escape radius.
bool ends_start(const Bodies& bodies, double x, double y);

// The outcome's name in the CSV: "bound", "escape", "impact-moon", ...
std::string outcome_name(const Bodies& bodies, Outcome outcome);

}  // namespace sweep
