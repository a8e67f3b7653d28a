#include "accuracy/converged.hpp"

#include <cmath>
#include <vector>

#include <boost/numeric/odeint/integrate/integrate_const.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>

#include "accuracy/minimum.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace selvorin::accuracy {

namespace {

// A vector state: the steppers' scratch space is then sized and filled on
// first use (with a std::array, copying the fresh stepper into the dense
// output stepper copies uninitialised scratch and trips -Wuninitialized).
using State = std::vector<double>;

// [time units]: 3.8 s, 18 miles at perigee speed; the parabola through the
// samples finds each minimum, the path about the nearest sample places it.
constexpr double sample_interval = 1e-5;

matrix as_matrix(const State& s) {
  matrix X{};
  X.M[2] = s[0];
  X.M[3] = s[1];
  X.M[4] = s[2];
  X.M[5] = s[3];
  return X;
}

}  // namespace

Converged converged_run(const PlainState& start, double t_end, double tolerance) {
  namespace odeint = boost::numeric::odeint;
  set_mass_fractions();
  State s(start.begin(), start.end());
  const long double c_start = jacobi(as_matrix(s));

  Converged run;
  run.perigee.distance = search_start;
  run.closest_return.distance = search_start;
  SampledMinimum earth, back;
  Arc previous;  // the last sample, where a minimum is found
  auto observe = [&](const State& now, double t) {
    const double drift = static_cast<double>(std::fabs(jacobi(as_matrix(now)) - c_start));
    run.drift = std::fmax(run.drift, drift);
    run.drift_track.add(t, drift);
    const double ex = now[0] + plain_mu, sx = now[0] - start[0], sy = now[1] - start[1];
    Approach found;
    if (earth.add(t, ex * ex + now[1] * now[1], found)) {
      found = closest_on_arc(previous, -plain_mu, 0);
      run.passes.push_back(found);
      if (found.distance < run.perigee.distance) run.perigee = found;
    }
    if (back.add(t, sx * sx + sy * sy, found) && found.t > t_end / 10) {
      found = closest_on_arc(previous, start[0], start[1]);
      if (found.distance < run.closest_return.distance) run.closest_return = found;
    }
    const PlainState here = {now[0], now[1], now[2], now[3]};
    PlainState rate{};
    PlainEquations{}(here, rate, t);
    previous = {t, now[0], now[1], now[2], now[3], rate[2], rate[3]};
    run.end = {now[0], now[1], now[2], now[3]};  // the last sample is at t_end
  };
  auto stepper =
      odeint::make_dense_output(tolerance, tolerance, odeint::runge_kutta_dopri5<State>());
  // The first step is only a guess: the controller shrinks it as it needs.
  odeint::integrate_const(stepper, PlainEquations{}, s, 0.0, t_end, sample_interval, observe);
  return run;
}

Converged converged_run(double t_end, double tolerance) {
  return converged_run(plain_start, t_end, tolerance);
}

}  // namespace selvorin::accuracy
