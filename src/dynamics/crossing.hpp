// Crossings of the x-axis (y = 0) found on a run's steps and refined inside
// the step that makes them, in the run's arithmetic, for any one-step method
// (fixed steps of RK4, or DOP853's controlled ones) and any state whose slot
// 1 is y and slot 3 is vy (the planar state first).
//
// The rule. From (t, X) the method takes steps of size h. A step from
// (t_a, X_a) to (t_b, X_b) crosses the axis where y_a != 0 and y_b is 0 or
// of the other sign; its direction is downward where y_a > 0, upward where
// y_a < 0. A state that starts on the axis (y = 0) is not a crossing, nor
// is it the start of one: only a step that leaves a side counts. Inside the
// crossing step the time is refined as the root tau in (0, h] of y(tau), the
// y of one step of size tau from X_a with the same method:
//   tau_0 = h y_a / (y_a - y_b)                    (the chord)
//   tau_k+1 = tau_k - y(tau_k) / vy(tau_k)         (Newton's step)
// each tau rounded to double, the quotient and difference extended, kept
// stopping where y(tau) is 0, where Newton's next tau is this one or the one
// before (settled to the last place, or between two neighbours), or after
// 16 iterations; a Newton step that leaves the bracket [low, high] that the
// signs of y hold (from [0, h]) is replaced by the bracket's middle. The
// crossing is the last tau's step. Where y_b is 0 the crossing is X_b itself.
// Every value is a double or an operation of numeric/ext.hpp, so the crossing
// is the same bits on every machine.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "dynamics/adaptive.hpp"
#include "dynamics/dop853.hpp"
#include "dynamics/fixed_step.hpp"
#include "numeric/ext.hpp"

namespace dynamics {

enum class Direction {
  either,    // any crossing
  downward,  // from y > 0 to y <= 0
  upward,    // from y < 0 to y >= 0
};

template <std::size_t N>
struct Crossing {
  double t;             // the refined time of the crossing [time units]
  State<N> state;       // the refined state there, y within rounding of 0
  Direction direction;  // downward or upward
  double step_end_t;    // the crossing step's end [time units]
  State<N> step_end;    // the state there: where a search for the next one goes on
  std::int64_t steps;   // steps taken from the search's start, the crossing step included
};

// Where a search with fixed steps looks: from the start's time, steps of
// size h (> 0), up to (not beyond) the time limit.
struct CrossingSearch {
  double h;                                 // step [time units]
  double t_limit;                           // no crossing is looked for after it [time units]
  Direction direction = Direction::either;  // which crossings count
};

namespace crossing_detail {

constexpr int y_slot = 1;
constexpr int vy_slot = 3;
constexpr int most_refinements = 16;

// Which side of the axis y is on: +1, -1, or 0 on it.
inline int side(double y) { return (y > 0) - (y < 0); }

// The root tau in (0, h] of the y of one step of size tau from X_a, by the
// rule above, and the state of that step.
template <class T, std::size_t N, class Step>
State<N> refine(const State<N>& start, double h, double y_a, double y_b, const Step& step,
                double& tau_out) {
  double low = 0.0, high = h;  // the bracket: y(low) on y_a's side, y(high) on the other or 0
  T chord = T(y_a) / (T(y_a) - T(y_b));
  double tau;
  numeric::store(tau, chord * h);  // tau_0 = h y_a / (y_a - y_b)
  if (!(tau > low && tau <= high)) numeric::store(tau, (T(low) + T(high)) * 0.5);
  double previous = -1.0;  // the tau before this one
  State<N> X = start;
  for (int k = 0; k < most_refinements; ++k) {
    X = start;
    step(X, tau);
    const double y = X[y_slot];
    const double vy = X[vy_slot];
    if (y == 0.0) break;
    if (side(y) == side(y_a)) {
      low = tau;
    } else {
      high = tau;
    }
    double next = tau;
    if (vy != 0.0) numeric::store(next, T(tau) - T(y) / T(vy));  // tau - y / vy
    // Settled: to the last place, or between two neighbours.
    if (next == tau || next == previous) break;
    if (!(next >= low && next <= high)) numeric::store(next, (T(low) + T(high)) * 0.5);
    if (next == tau) break;
    previous = tau;
    tau = next;
  }
  tau_out = tau;
  return X;
}

// Whether a step from y_a to y_b crosses the axis in the direction asked.
inline bool crosses(double y_a, double y_b, Direction wanted, Direction& seen) {
  const int from = side(y_a);
  if (from == 0 || side(y_b) == from) return false;
  seen = from > 0 ? Direction::downward : Direction::upward;
  return wanted == Direction::either || wanted == seen;
}

}  // namespace crossing_detail

// The first crossing (of the direction asked for) after the start (t, X),
// or nothing where the time limit comes first. `step(X, h)` takes one step
// of the method; `stop(X)` is asked after each step whether to give up
// there (a collision, say) and ends the search with nothing.
template <class T = numeric::ext, std::size_t N, class Step, class Stop>
std::optional<Crossing<N>> next_crossing(const State<N>& start, double t,
                                         const CrossingSearch& search, const Step& step,
                                         const Stop& stop) {
  State<N> X = start;
  double t_a = t;
  for (std::int64_t k = 1;; ++k) {
    if (!(t_a < search.t_limit)) return std::nullopt;
    const State<N> before = X;
    step(X, search.h);
    double t_b;
    numeric::store_sum_product<T>(t_b, static_cast<double>(k), search.h, t);  // t + k h
    if (stop(X)) return std::nullopt;
    const double y_a = before[crossing_detail::y_slot];
    const double y_b = X[crossing_detail::y_slot];
    Direction direction;
    if (crossing_detail::crosses(y_a, y_b, search.direction, direction)) {
      Crossing<N> c{t_b, X, direction, t_b, X, k};
      if (y_b != 0.0) {
        double tau;
        c.state = crossing_detail::refine<T>(before, search.h, y_a, y_b, step, tau);
        numeric::store_sum(c.t, T(t_a), tau);  // t_a + tau
      }
      return c;
    }
    t_a = t_b;
  }
}

// The same, never giving up before the time limit.
template <class T = numeric::ext, std::size_t N, class Step>
std::optional<Crossing<N>> next_crossing(const State<N>& start, double t,
                                         const CrossingSearch& search, const Step& step) {
  return next_crossing<T>(start, t, search, step, [](const State<N>&) { return false; });
}

// The k-th crossing (k >= 1) after the start, each search going on from the
// step's end of the one before: the refined states are never stepped from.
template <class T = numeric::ext, std::size_t N, class Step, class Stop>
std::optional<Crossing<N>> kth_crossing(const State<N>& start, double t, int k,
                                        const CrossingSearch& search, const Step& step,
                                        const Stop& stop) {
  std::optional<Crossing<N>> c;
  State<N> from = start;
  double t_from = t;
  std::int64_t steps = 0;
  for (int i = 0; i < k; ++i) {
    c = next_crossing<T>(from, t_from, search, step, stop);
    if (!c) return std::nullopt;
    steps += c->steps;
    from = c->step_end;
    t_from = c->step_end_t;
  }
  c->steps = steps;
  return c;
}

// Where a search with DOP853 looks: the steps its controller takes at the
// tolerance (relative and absolute, dynamics/adaptive.hpp), from the
// start's time up to the time limit, which ends the run's last step.
struct AdaptiveCrossingSearch {
  double tolerance;                         // DOP853's tol
  double t_limit;                           // [time units]
  Direction direction = Direction::either;  // which crossings count
};

// The k-th crossing (k >= 1) after the start (t, X) on DOP853's accepted
// steps, by the same rule: the step that crosses is refined by single
// DOP853 steps of size tau from its start, so that the crossing is where the
// method itself would put it. `system` is the right-hand side (an
// autonomous one: PlanarRates, VariationalRates); `stop(X)` is asked after
// each accepted step. Nothing where the limit, a stop or a step too small
// for the time (a fall onto a body) comes first.
template <class T = numeric::ext, std::size_t N, class System, class Stop>
std::optional<Crossing<N>> kth_crossing_adaptive(const State<N>& start, double t, int k,
                                                 const AdaptiveCrossingSearch& search,
                                                 System system, const Stop& stop) {
  dop853<N, T> stepper;
  State<N> X = start;
  std::optional<Crossing<N>> found;
  int seen_count = 0;
  integrate_adaptive(
      stepper, system, X, t, search.t_limit, search.tolerance,
      [&](const AcceptedStep<State<N>>& s) {
        if (stop(s.x_new)) return false;
        const double y_a = s.x_old[crossing_detail::y_slot];
        const double y_b = s.x_new[crossing_detail::y_slot];
        Direction seen;
        if (!crossing_detail::crosses(y_a, y_b, search.direction, seen) || ++seen_count < k) {
          return true;
        }
        Crossing<N> c{s.t_new, s.x_new, seen, s.t_new, s.x_new, s.number};
        if (y_b != 0.0) {
          // One DOP853 step of size tau from the step's start.
          const auto one_step = [&](State<N>& Z, double tau) {
            dop853<N, T> single;
            State<N> out;
            single.start(system, Z, s.t_old);
            single.try_step(system, Z, s.t_old, tau, search.tolerance, out);
            Z = out;
          };
          double tau;
          c.state = crossing_detail::refine<T>(s.x_old, s.h, y_a, y_b, one_step, tau);
          numeric::store_sum(c.t, T(s.t_old), tau);  // t_a + tau
        }
        found = c;
        return false;
      });
  return found;
}

}  // namespace dynamics
