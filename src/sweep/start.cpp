#include "sweep/start.hpp"

#include <cmath>

#include "dynamics/fixed_step.hpp"
#include "dynamics/variational.hpp"
#include "numeric/ext.hpp"
#include "selvorin/impact.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"
#include "sweep/chaos.hpp"

namespace sweep {

namespace {

using T = numeric::ext;

// a^2 rounded to double [distance units^2].
double square(double a) {
  double squared;
  numeric::store(squared, numeric::product<T>(a, a));
  return squared;
}

// x^2 + y^2, each square and the sum in the extended type, rounded to
// double [distance units^2].
double from_centre_squared(double x, double y) {
  double squared;
  numeric::store_sum_of_squares(squared, numeric::product<T>(x, x), numeric::product<T>(y, y));
  return squared;
}

// |a| of an extended value whose rounding to double is `rounded`.
T magnitude(const T& a, double rounded) { return rounded < 0 ? T(0) - a : a; }

// The least distance so far and its square: a square not below the least
// one cannot give a smaller root, which is taken only for a smaller square.
struct Least {
  double distance = INFINITY;  // [distance units]
  double squared = INFINITY;   // [distance units^2]
  void take(double s) {
    if (!(s < squared)) return;
    squared = s;
    distance = numeric::rounded_root<T>(s);
  }
};

}  // namespace

matrix start_state(double x0, double vy0) {
  matrix X{};
  X.M[1] = 0.0;  // t [time units]
  X.M[2] = x0;   // x [distance units]
  X.M[3] = 0.0;  // y [distance units]
  X.M[4] = 0.0;  // vx [distance units per time unit]
  X.M[5] = vy0;  // vy [distance units per time unit]
  return X;
}

bool vy_from_jacobi(double x0, double jacobi, bool positive, double& vy) {
  const T to_primary = numeric::sum<T>(x0, mu);         // x0 + mu
  const T to_secondary = numeric::sum<T>(x0, -mustar);  // x0 - mustar
  const double rounded_primary = numeric::to_double(to_primary);
  const double rounded_secondary = numeric::to_double(to_secondary);
  if (rounded_primary == 0 || rounded_secondary == 0) return false;
  const T r1 = magnitude(to_primary, rounded_primary);      // |x0 + mu|
  const T r2 = magnitude(to_secondary, rounded_secondary);  // |x0 - mustar|
  // vy^2 = x0^2 + 2 mustar/r1 + 2 mu/r2 - C
  const T squared = numeric::product<T>(x0, x0) + T(2 * mustar) / r1 + T(2 * mu) / r2 - T(jacobi);
  if (numeric::to_double(squared) < 0) return false;
  using std::sqrt;
  const double speed = numeric::to_double(sqrt(squared));
  vy = positive ? speed : -speed;
  return true;
}

double primary_distance_squared(double x, double y) {
  return selvorin::earth_distance_squared<T>(x, y);  // (x + mu)^2 + y^2
}

double secondary_distance_squared(double x, double y) {
  return selvorin::start_distance_squared<T>(x, y, mustar, 0.0);  // (x - mustar)^2 + y^2
}

Fate follow(const Bodies& bodies, const Stepping& stepping, double x0, double vy0) {
  const selvorin::Radii radii{bodies.primary_radius, bodies.secondary_radius};
  const double escape_limit = square(bodies.escape_radius);  // [distance units^2]
  Fate fate;
  Least primary, secondary;
  matrix X = start_state(x0, vy0);
  // A start inside a body is not run (selvorin-orbit refuses it).
  if (const selvorin::Inside in = selvorin::inside(x0, 0.0, radii); in != selvorin::Inside::none) {
    fate.outcome =
        in == selvorin::Inside::primary ? Outcome::inside_primary : Outcome::inside_secondary;
    fate.least_primary = numeric::rounded_root<T>(primary_distance_squared(x0, 0.0));
    fate.least_secondary = numeric::rounded_root<T>(secondary_distance_squared(x0, 0.0));
    return fate;
  }
  // With the indicator, the state steps with its transition matrix beside
  // it: the same classical step over the planar slots as rk's, to the bit,
  // and the time moved as rk moves its slot 1 (whose rate is 1).
  dynamics::Variational V = dynamics::with_identity(x0, 0.0, 0.0, vy0);
  Stretch stretch;
  const T sixth_h = T(stepping.step) / 6;  // h/6, as rk's
  for (std::int64_t i = 1; i <= stepping.steps; ++i) {
    if (stepping.chaos) {
      dynamics::rk4_step<T>(V, stepping.step, dynamics::VariationalRates<T>{});
      // t += h/6 (1 + 2 + 2 + 1)
      numeric::store_sum_weighted<T>(X.M[1], 1.0, 1.0, 1.0, 1.0, sixth_h, stepping.step, X.M[1]);
      X.M[2] = V[0], X.M[3] = V[1], X.M[4] = V[2], X.M[5] = V[3];
      stretch.take(V);
    } else {
      rk(selvorin::state_slots, X, stepping.step, 1);
    }
    const double x = X.M[2], y = X.M[3];
    primary.take(primary_distance_squared(x, y));
    secondary.take(secondary_distance_squared(x, y));
    // An impact as selvorin-orbit stops at it; then an escape.
    Outcome ended = Outcome::bound;
    switch (selvorin::inside(x, y, radii)) {
      case selvorin::Inside::primary:
        ended = Outcome::impact_primary;
        break;
      case selvorin::Inside::secondary:
        ended = Outcome::impact_secondary;
        break;
      case selvorin::Inside::none:
        if (from_centre_squared(x, y) > escape_limit) ended = Outcome::escape;
        break;
    }
    if (ended != Outcome::bound) {
      fate.outcome = ended;
      fate.t = X.M[1];
      fate.step = i;
      break;
    }
  }
  fate.least_primary = primary.distance;
  fate.least_secondary = secondary.distance;
  if (stepping.chaos) fate.fli = stretch.fli();
  return fate;
}

// Whether a state of a section's run ends it: an impact or an escape, as a
// map's start ends.
bool ends_start(const Bodies& bodies, double x, double y) {
  if (selvorin::inside(x, y, {bodies.primary_radius, bodies.secondary_radius}) !=
      selvorin::Inside::none) {
    return true;
  }
  return from_centre_squared(x, y) > square(bodies.escape_radius);
}

std::string outcome_name(const Bodies& bodies, Outcome outcome) {
  switch (outcome) {
    case Outcome::bound:
      return "bound";
    case Outcome::escape:
      return "escape";
    case Outcome::impact_primary:
      return "impact-" + bodies.primary;
    case Outcome::impact_secondary:
      return "impact-" + bodies.secondary;
    case Outcome::inside_primary:
      return "inside-" + bodies.primary;
    case Outcome::inside_secondary:
      return "inside-" + bodies.secondary;
    case Outcome::forbidden:
      return "forbidden";
  }
  return "bound";
}

}  // namespace sweep
