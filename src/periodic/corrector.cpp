/*
 * Solves for the vy0 at which the k-th crossing of the x-axis has no vx left, holding x0 fixed.
 * Each Newton pass in correct() goes through tried_half_orbit(), which notes the attempt in the
 * caller's Failure, to half_orbit(), which integrates state and transition matrix together and
 * hands back the crossing with its two derivatives. Collisions end an integration early and come
 * back as a Trouble, which describe() turns into words. The mass fractions mu and mustar are
 * shared globals, so they must be set before a call that integrates or measures distances.
 */
#include "periodic/corrector.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "numeric/ext.hpp"

namespace periodic {

using dynamics::phi;
using dynamics::Variational;
using numeric::ext;

namespace {

// r^2 to the Earth and to the Moon, rounded as fvect rounds them.
void squared_distances(double x, double y, double& to_earth, double& to_moon) {
  // The Earth lies at x = -mu and the Moon at x = mustar, so both distances share the same y^2.
  // With mu = 0.01, mustar = 0.99 and the point (0.5, 0), the squares are 0.51^2 = 0.2601 and
  // 0.49^2 = 0.2401.
  const ext y_squared = sqr(y);
  numeric::store_sum_of_squares(to_earth, numeric::squared_rounded_sum(numeric::sum(x, mu), x, mu),
                                y_squared);
  numeric::store_sum_of_squares(
      to_moon, numeric::squared_rounded_sum(numeric::sum(x, -mustar), x, -mustar), y_squared);
}

// A body's collision distance: its radius, or the settings' where it has none.
double reach(double radius, const Settings& settings) {
  return radius > 0 ? radius : settings.collision_distance;
}

// Which body the state is inside of (compared squared), or none.
Trouble collides(const Variational& s, const Settings& settings) {
  double to_primary, to_secondary;
  squared_distances(s[0], s[1], to_primary, to_secondary);
  const double rp = reach(settings.primary_radius, settings);
  const double rs = reach(settings.secondary_radius, settings);
  // The comparison is strict, so a state exactly at the limit is no hit, and the primary wins if
  // both limits are broken.
  if (to_primary < numeric::to_double(numeric::product(rp, rp))) return Trouble::hits_primary;
  if (to_secondary < numeric::to_double(numeric::product(rs, rs))) return Trouble::hits_secondary;
  return Trouble::none;
}

// d vx_c / d start_j at a crossing: Phi[2][j] + ax dtau/d start_j with
// dtau/d start_j = -Phi[1][j] / vy (y stays 0 at the crossing).
double crossing_derivative(const Variational& s, double ax, std::size_t j) {
  double d;
  // With Phi[2][j] = 3, Phi[1][j] = 4, ax = 2 and vy = -2 the crossing shifts by 2 per unit of
  // start_j, and the result is 3 + 2 * 2 = 7. Needs vy other than 0, that is, a path that cuts the
  // axis rather than touching it.
  numeric::store(d, ext(s[phi(2, j)]) - ext(ax) * s[phi(1, j)] / ext(s[3]));
  return d;
}

std::string ordinal(int k) {
  const int last = k % 10, tens = k % 100;
  // The teens are tested first because their last digit would mislead: 21 gives "21st" but 11 and
  // 111 give "11th" and "111th".
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : last == 1                ? "st"
                       : last == 2                ? "nd"
                       : last == 3                ? "rd"
                                                  : "th";
  return std::to_string(k) + suffix;
}

std::string shortest(double v) {
  char text[32];
  // The returned end pointer sets the string's length, so no terminating zero is relied on.
  return std::string(text, common::format_shortest(text, text + sizeof text, v).ptr);
}

}  // namespace

bool below_floor(double next, double now, const Settings& settings) {
  double change;
  numeric::store(change, ext(next) - ext(now));
  // The floor is absolute up to |now| = 1 and relative beyond: for now = -2 it is twice
  // rounding_floor. A NaN in `next` compares false and so never counts as settled.
  return std::fabs(change) <= settings.rounding_floor * std::fmax(1.0, std::fabs(now));
}

double jacobi_constant(double x, double y, double vx, double vy) {
  double to_earth, to_moon;
  squared_distances(x, y, to_earth, to_moon);
  // The roots are taken from squares already rounded to double, not from the extended sums, which
  // fixes the last bits of the result.
  const double r1 = numeric::rounded_root(to_earth), r2 = numeric::rounded_root(to_moon);
  // x^2 + y^2 + 2 mustar/r1 + 2 mu/r2 - (vx^2 + vy^2)
  const ext c =
      sqr(x) + sqr(y) + ext(mustar) * 2.0 / ext(r1) + ext(mu) * 2.0 / ext(r2) - (sqr(vx) + sqr(vy));
  return numeric::to_double(c);
}

std::optional<HalfOrbit> half_orbit(double x0, double vy0, const Settings& settings,
                                    Trouble& trouble) {
  trouble = Trouble::none;
  Trouble collided = Trouble::none;
  const auto stop = [&](const Variational& s) {
    // The search reports a stop and a missing crossing alike as an empty result; the captured
    // `collided` is what tells them apart afterwards.
    collided = collides(s, settings);
    return collided != Trouble::none;
  };
  // The matrix starts as the identity because at time 0 the state is its own start, each component
  // depending on itself alone.
  const Variational start = dynamics::with_identity(x0, 0.0, 0.0, vy0);
  // A start inside a body (at its centre the rates would be 0/0).
  trouble = collides(start, settings);
  if (trouble != Trouble::none) return std::nullopt;
  std::optional<dynamics::Crossing<dynamics::variational_size>> c;
  if (settings.method == Method::dop853) {
    const dynamics::AdaptiveCrossingSearch search{settings.ode_tolerance, settings.time_limit,
                                                  dynamics::Direction::either};
    c = dynamics::kth_crossing_adaptive(start, 0.0, settings.crossing, search,
                                        dynamics::VariationalRates<>{}, stop);
  } else {
    const dynamics::CrossingSearch search{settings.step, settings.time_limit,
                                          dynamics::Direction::either};
    c = dynamics::kth_crossing(start, 0.0, settings.crossing, search,
                               dynamics::Rk4<dynamics::VariationalRates<>>{}, stop);
  }
  if (!c) {
    trouble = collided != Trouble::none ? collided : Trouble::no_crossing;
    return std::nullopt;
  }
  Variational rates;
  // The rates at the crossing are evaluated for ax alone, the acceleration by which a shift in
  // crossing time changes vx. Index 3 below is the start's vy0, index 0 its x0.
  dynamics::variational_rates(c->state, rates);
  const double ax = rates[2];
  return HalfOrbit{*c, crossing_derivative(c->state, ax, 3), crossing_derivative(c->state, ax, 0)};
}

std::optional<HalfOrbit> tried_half_orbit(double x0, double vy0, int iteration,
                                          const Settings& settings, Failure& failure) {
  // Recorded before integrating, so that a failed attempt still shows which vy0 it was.
  failure.iterations = iteration;
  failure.vy0 = vy0;
  Trouble trouble;
  auto half = half_orbit(x0, vy0, settings, trouble);
  if (!half) {
    failure.trouble = trouble;
    return std::nullopt;
  }
  const double vx = std::fabs(half->crossing.state[2]);
  // best_vx starts at 0, which no later |vx| could beat, so any_vx makes the first crossing
  // reached set it.
  if (!failure.any_vx || vx < failure.best_vx) failure.best_vx = vx;
  failure.any_vx = true;
  return half;
}

std::optional<Corrected> correct(double x0, double vy_guess, const Settings& settings,
                                 Failure& failure) {
  // Clears what an earlier call left, since callers may reuse one Failure and an old best_vx would
  // otherwise survive.
  failure = Failure{};
  double vy0 = vy_guess;
  for (int iteration = 0;; ++iteration) {
    const auto half = tried_half_orbit(x0, vy0, iteration, settings, failure);
    if (!half) return std::nullopt;
    const double vx = half->crossing.state[2];
    double next;
    numeric::store(next, ext(vy0) - ext(vx) / ext(half->dvx_dvy0));  // vy0 - vx / (dvx/dvy0)
    // Tested before the limits, so an orbit that is good on the last allowed pass is accepted. The
    // result keeps vy0 and not `next`, because the crossing, period and derivatives all belong to
    // the vy0 that was integrated.
    if (std::fabs(vx) <= settings.tolerance || below_floor(next, vy0, settings)) {
      const double t = half->crossing.t;
      return Corrected{x0,
                       vy0,
                       t,
                       numeric::to_double(ext(t) * 2.0),
                       jacobi_constant(x0, 0.0, 0.0, vy0),
                       iteration,
                       std::fabs(vx),
                       *half};
    }
    // `iteration` counts corrections already applied: with most_iterations = 1 two half orbits are
    // integrated, from the guess and from its one correction, before giving up.
    if (iteration == settings.most_iterations) {
      failure.trouble = Trouble::slow;
      return std::nullopt;
    }
    // Checked before `next` is taken over, so an infinite or NaN start never reaches the
    // integrator from here.
    if (!std::isfinite(next) || std::fabs(next) > 100.0) {
      failure.trouble = Trouble::diverging;
      return std::nullopt;
    }
    vy0 = next;
  }
}

// The distances quoted come from reach(), the same rule collides() applies, so with a radius of 0
// the message names the collision distance.
std::string describe(Trouble trouble, const Settings& settings) {
  switch (trouble) {
    case Trouble::none:
      return "no trouble";
    case Trouble::no_crossing:
      return "the " + ordinal(settings.crossing) +
             " crossing of the x-axis does not come before t = " + shortest(settings.time_limit);
    case Trouble::hits_primary:
      return "the orbit hits " + settings.primary_name + " (within " +
             shortest(reach(settings.primary_radius, settings)) + " of its centre)";
    case Trouble::hits_secondary:
      return "the orbit hits " + settings.secondary_name + " (within " +
             shortest(reach(settings.secondary_radius, settings)) + " of its centre)";
    case Trouble::diverging:
      return "Newton's method diverges (|vy0| beyond 100)";
    case Trouble::slow:
      return "Newton's method does not converge to |vx| <= " + shortest(settings.tolerance);
  }
  return "";
}

}  // namespace periodic
