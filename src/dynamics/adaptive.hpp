// The step size control of an embedded stepper (dop853.hpp) and the run of
// it from t0 to t_end: DOP853's controller and its first step's guess, in
// the run's extended type through numeric/ext.hpp, the values between
// operations doubles, and no function whose result may differ between
// machines: the eighth root of the error is three square roots, each
// correctly rounded. So the sequence of accepted steps is the same on every
// machine, for either extended type.
//
// The controller (Hairer, Norsett and Wanner, Solving ODEs I, II.4 and their
// DOP853 with its default constants): after a step of error err (1 the
// bound), the next step is h / fac with fac = err^(1/8) / 0.9 kept between
// 1/6 and 1/0.333; a step of err <= 1 is accepted, any other taken again
// with h / min(1/0.333, err^(1/8) / 0.9); after a rejected step the next
// accepted one does not grow; no step is longer than |t_end - t0|. The last
// step is cut to end at t_end exactly where a step of 1.01 h would pass it.
//
// The run ends on its own where the step would fall to about ten units in
// the last place of the time, where the time's double can no longer resolve
// the motion (0.1 |h| <= 2^-52 |t|, DOP853's test with the double's epsilon):
// a fall straight onto a point mass is such a case.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dynamics/dop853.hpp"
#include "numeric/ext.hpp"

namespace dynamics {

// How a run of integrate_adaptive ended.
enum class AdaptiveEnd {
  reached,         // at t_end
  step_too_small,  // the step fell below the time's resolution
  stopped,         // the observer asked to stop
};

struct AdaptiveOutcome {
  AdaptiveEnd end = AdaptiveEnd::reached;
  double t = 0;               // where the state stands [time units]
  double h = 0;               // the step the run would have taken next [time units]
  std::int64_t accepted = 0;  // steps taken
  std::int64_t rejected = 0;  // steps tried and taken again smaller
  std::int64_t evaluations =
      0;  // calls of the right-hand side by the steps (not the dense output's)
};

// An accepted step, as the observer sees it: from (t_old, x_old) to (t_new,
// x_new), of size h; the stepper's dense output covers it until the next step.
template <class State>
struct AcceptedStep {
  double t_old;  // [time units]
  double t_new;  // [time units]
  double h;      // t_new - t_old as the step took it [time units]
  const State& x_old;
  const State& x_new;
  std::int64_t number;  // 1 for the first accepted step
};

// DOP853's default constants of the controller.
inline constexpr double safety = 0.9;            // safe
inline constexpr double shrink_at_most = 0.333;  // fac1: h_new >= fac1 h
inline constexpr double grow_at_most = 6.0;      // fac2: h_new <= fac2 h

// v^(1/8) of a double v >= 0 as three square roots, each rounded to 64 bits
// and then to double: sqrt(sqrt(sqrt(v))).
template <class T = numeric::ext>
double eighth_root(double v) {
  return numeric::rounded_root<T>(numeric::rounded_root<T>(numeric::rounded_root<T>(v)));
}

// DOP853's guess of a first step (its hinit, order 8) for the stepper that
// start() has given k1 = f(x, t): a step of h with |h| f small against the
// scale tol (1 + |x|), then refined by the change of f over an Euler step of
// it so that the error of order 8 is about 0.01; at most hmax, in the
// direction `direction` (+1 or -1).
template <class Stepper, class System>
double initial_step(Stepper& stepper, System& system, const typename Stepper::state& x, double t,
                    double tol, double hmax, double direction, std::int64_t& evaluations) {
  using T = typename Stepper::value_type;
  using state = typename Stepper::state;
  const state& f0 = stepper.stage_derivative(1);
  state scale{};  // sk = tol + tol |x|
  T dnf = T(0), dny = T(0);
  for (std::size_t c = 0; c < x.size(); ++c) {
    scale[c] = numeric::to_double(numeric::product<T>(tol, std::fabs(x[c])) + T(tol));
    const T qf = T(f0[c]) / T(scale[c]);  // f0 / sk
    const T qx = T(x[c]) / T(scale[c]);   // x / sk
    dnf = dnf + qf * qf;
    dny = dny + qx * qx;
  }
  const double norm_f = numeric::to_double(dnf), norm_x = numeric::to_double(dny);
  double h = 1e-6;
  if (norm_f > 1e-10 && norm_x > 1e-10) {
    // h = 0.01 sqrt(dny / dnf)
    h = numeric::to_double(numeric::root<T>(numeric::to_double(T(norm_x) / T(norm_f))) * 0.01);
  }
  h = std::min(h, hmax);
  state x1{}, f1{};
  for (std::size_t c = 0; c < x.size(); ++c) {
    numeric::store_sum(x1[c], numeric::product<T>(direction * h, f0[c]), x[c]);  // x + h f0
  }
  double t1;
  numeric::store_sum(t1, numeric::product<T>(direction, h), t);  // t + h
  rates_at(system, x1, f1, t1);
  ++evaluations;
  T change = T(0);  // sum ((f1 - f0) / sk)^2
  for (std::size_t c = 0; c < x.size(); ++c) {
    const T q = numeric::sum<T>(f1[c], -f0[c]) / T(scale[c]);
    change = change + q * q;
  }
  // der2 = sqrt(change) / h, the size of f's second derivative
  const double der2 = numeric::to_double(numeric::root<T>(numeric::to_double(change)) / T(h));
  const double der12 = std::max(der2, numeric::rounded_root<T>(norm_f));
  const double h1 =
      der12 <= 1e-15
          ? std::max(1e-6, numeric::to_double(numeric::product<T>(h, 1e-3)))
          : eighth_root<T>(numeric::to_double(T(0.01) / T(der12)));  // (0.01/der12)^(1/8)
  const double longest = numeric::to_double(numeric::product<T>(h, 100));
  return direction * std::min({longest, h1, hmax});
}

// Runs the stepper over system from (t0, x) to t_end with the tolerance tol
// (relative and absolute), leaving the state reached in x. After each
// accepted step observer(const AcceptedStep<state>&) is called, before x
// moves on; where it returns a bool, false ends the run there
// (AdaptiveEnd::stopped, x the step's end).
template <class Stepper, class System, class Observer>
AdaptiveOutcome integrate_adaptive(Stepper& stepper, System& system, typename Stepper::state& x,
                                   double t0, double t_end, double tol, Observer&& observer) {
  using T = typename Stepper::value_type;
  using state = typename Stepper::state;
  AdaptiveOutcome outcome;
  outcome.t = t0;
  if (t0 == t_end) return outcome;
  const double direction = t_end > t0 ? 1.0 : -1.0;
  const double hmax = std::fabs(numeric::to_double(numeric::sum<T>(t_end, -t0)));
  // 1 / fac1 and 1 / fac2, the bounds of fac
  const double fac_most = numeric::to_double(T(1) / T(shrink_at_most));
  const double fac_least = numeric::to_double(T(1) / T(grow_at_most));

  stepper.start(system, x, t0);
  outcome.evaluations = 1;
  double h = initial_step(stepper, system, x, t0, tol, hmax, direction, outcome.evaluations);
  double t = t0;
  bool rejected = false;  // the last step tried was rejected
  state x_new{};
  for (;;) {
    // 0.1 |h| <= 2^-52 |t|: the time cannot resolve the step
    if (h == 0 || numeric::to_double(numeric::product<T>(0.1, std::fabs(h))) <=
                      numeric::to_double(numeric::product<T>(std::fabs(t), 0x1p-52))) {
      outcome.end = AdaptiveEnd::step_too_small;
      outcome.t = t;
      outcome.h = h;
      return outcome;
    }
    // A step of 1.01 h would pass t_end: the last step, cut to end there.
    const double reach = numeric::to_double(numeric::product<T>(h, 1.01) + T(t));  // t + 1.01 h
    const bool last = direction > 0 ? reach > t_end : reach < t_end;
    if (last) h = numeric::to_double(numeric::sum<T>(t_end, -t));  // t_end - t

    const double err = stepper.try_step(system, x, t, h, tol, x_new);
    outcome.evaluations += 11;
    const double fac11 = eighth_root<T>(err);                     // err^(1/8)
    const double fac = numeric::to_double(T(fac11) / T(safety));  // err^(1/8) / 0.9
    if (err <= 1) {
      double h_new = numeric::to_double(T(h) / T(std::max(fac_least, std::min(fac_most, fac))));
      const double t_new = last ? t_end : numeric::to_double(numeric::sum<T>(t, h));  // t + h
      stepper.accept(system, x, t, h, x_new, t_new);
      ++outcome.evaluations;
      ++outcome.accepted;
      const AcceptedStep<state> step{t, t_new, h, x, x_new, outcome.accepted};
      bool go_on = true;
      if constexpr (std::is_same_v<decltype(observer(step)), bool>) {
        go_on = observer(step);
      } else {
        observer(step);
      }
      x = x_new;
      t = t_new;
      outcome.t = t;
      if (!go_on) {
        outcome.end = AdaptiveEnd::stopped;
        outcome.h = h_new;
        return outcome;
      }
      if (last) {
        outcome.end = AdaptiveEnd::reached;
        outcome.h = h_new;
        return outcome;
      }
      if (std::fabs(h_new) > hmax) h_new = direction * hmax;
      // after a rejected step, no growth
      if (rejected) h_new = direction * std::min(std::fabs(h_new), std::fabs(h));
      rejected = false;
      h = h_new;
    } else {
      // h / min(1/fac1, err^(1/8) / 0.9)
      h = numeric::to_double(T(h) / T(std::min(fac_most, fac)));
      rejected = true;
      ++outcome.rejected;
    }
  }
}

}  // namespace dynamics
