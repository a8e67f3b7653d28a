// The eighth-order Dormand-Prince stepper (Hairer, Norsett and Wanner's
// DOP853) over a state of N doubles and any right-hand side: one trial step
// with its error estimate, and the seventh-order dense output of an accepted
// step. The step size control is dop853_controller.hpp's.
//
// As in Boost.Odeint, the stepper takes the system as an argument: any
// callable system(x, dxdt, t) that fills dxdt = f(x, t) for a
// std::array<double, N> x, or system(x, dxdt) for an autonomous one
// (dynamics::PlanarRates, VariationalRates), so that the equations of
// motion (4 doubles) and the variational equations beside them (4 + 16) run
// through the same code.
// The stepper keeps its stages, nothing global; one stepper per run.
//
// The arithmetic, in the run's extended type T through numeric/ext.hpp, the
// same bits for the x87 and soft_ext: every sum of a stage, of the new state,
// of the error estimates and of the dense output is worked out left to right
// in the order of the tableau's terms, each term a_ij k_j the product of two
// doubles rounded to 64 bits, each sum rounded to 64 bits; the sum is then
// multiplied by h and added to the state's double, and rounded to double
// once where it is stored. Every value kept from one operation to the next
// (the stages, the states, the dense output's coefficients, the error) is a
// double. tools/reference/dop853_reference.py does the same in exact
// rational arithmetic.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>

#include "dynamics/dop853_tableau.hpp"
#include "numeric/ext.hpp"

namespace dynamics {

// Whether the system reads the time: system(x, dxdt, t), not system(x, dxdt).
template <class System, class State>
inline constexpr bool takes_time = std::invocable<System&, const State&, State&, double>;

// dxdt = f(x, t) of a system with a time or without one.
template <class System, class State>
void rates_at(System& system, const State& x, State& dxdt, double t) {
  if constexpr (takes_time<System, State>) {
    system(x, dxdt, t);
  } else {
    system(x, dxdt);
  }
}

template <std::size_t N, class T = numeric::ext>
class dop853 {
 public:
  using state = std::array<double, N>;
  using value_type = T;              // the extended type of the arithmetic
  static constexpr int stages = 16;  // 12 of the step, its end's derivative, 3 of the dense output

  // k1 = f(x, t), the first stage of the step from (t, x).
  template <class System>
  void start(System& system, const state& x, double t) {
    rates_at(system, x, k_[0], t);
    fresh_ = true;
  }

  // One trial step of size h from (t, x), where start or the last accepted
  // step left k1 = f(x, t): the stages 2 to 12 and the eighth-order state
  // x_new = x + h sum_i b_i k_i. Returns the error of the step measured
  // against the tolerance tol (relative and absolute), as DOP853 measures it:
  // the root mean square of the fifth-order estimate's components, each over
  // tol (1 + max(|x|, |x_new|)), lowered where the third-order estimate is
  // the larger by far; the step is good where it is at most 1.
  template <class System>
  double try_step(System& system, const state& x, double t, double h, double tol, state& x_new) {
    namespace tab = dop853_tableau;
    take_first_stage();
    stage(system, x, t, h, tab::c2, tab::a2, k_[1]);
    stage(system, x, t, h, tab::c3, tab::a3, k_[2]);
    stage(system, x, t, h, tab::c4, tab::a4, k_[3]);
    stage(system, x, t, h, tab::c5, tab::a5, k_[4]);
    stage(system, x, t, h, tab::c6, tab::a6, k_[5]);
    stage(system, x, t, h, tab::c7, tab::a7, k_[6]);
    stage(system, x, t, h, tab::c8, tab::a8, k_[7]);
    stage(system, x, t, h, tab::c9, tab::a9, k_[8]);
    stage(system, x, t, h, tab::c10, tab::a10, k_[9]);
    stage(system, x, t, h, tab::c11, tab::a11, k_[10]);
    stage(system, x, t, h, tab::c12, tab::a12, k_[11]);

    T error5 = T(0);  // sum over the components of (e5 / sk)^2
    T error3 = T(0);  // sum of (e3 / sk)^2
    const std::array<T, N> increment = combinations(tab::b);  // sum_i b_i k_i
    const std::array<T, N> third = combinations(tab::bhh);    // sum_i bhh_i k_i
    const std::array<T, N> e5 = combinations(tab::er);        // e5 = sum er_i k_i
    for (std::size_t c = 0; c < N; ++c) {
      numeric::store_sum(x_new[c], increment[c] * h, x[c]);  // x_new = x + h sum b_i k_i
      // sk = tol + tol max(|x|, |x_new|), the component's scale
      const T scale =
          numeric::product<T>(tol, std::max(std::fabs(x[c]), std::fabs(x_new[c]))) + T(tol);
      const T e3 = increment[c] - third[c];  // e3 = sum b_i k_i - sum bhh_i k_i
      const T q3 = e3 / scale;
      const T q5 = e5[c] / scale;
      error3 = error3 + q3 * q3;
      error5 = error5 + q5 * q5;
    }
    // err = |h| E5 / sqrt(N (E5 + E3 / 100)): |h| sqrt(E5 / N) where E3 is
    // small, less by sqrt(E5 / (E3 / 100)) where E3 is the larger by far
    double deno = numeric::to_double(error3 * 0.01 + error5);
    if (deno == 0) deno = 1;  // no error at all
    // sqrt(N deno)
    const double root = numeric::rounded_root<T>(
        numeric::to_double(numeric::product<T>(deno, static_cast<double>(N))));
    return numeric::to_double(error5 * std::fabs(h) / T(root));
  }

  // Takes the trial step as accepted, from (t, x) to (t_new, x_new) with
  // step h: k13 = f(x_new, t_new), the next step's k1, and the dense output
  // made ready to be worked out on the first call of dense_output.
  template <class System>
  void accept(System& system, const state& x, double t, double h, const state& x_new,
              double t_new) {
    rates_at(system, x_new, k_[12], t_new);  // k13 = f(x_new, t_new)
    x_old_ = x;
    x_new_ = x_new;
    t_old_ = t;
    h_ = h;
    fresh_ = false;
    dense_ready_ = false;
  }

  // The dense output of the last accepted step at theta in [0, 1], the
  // fraction of the step: x(t + theta h), into out. Works out the three
  // extra stages on its first call after a step.
  template <class System>
  void dense_output(System& system, double theta, state& out) {
    if (!dense_ready_) prepare_dense(system);
    for (std::size_t c = 0; c < N; ++c) out[c] = dense_component(theta, c);
  }

  // One component of the same, where the extra stages are ready.
  template <class System>
  double dense_output(System& system, double theta, std::size_t c) {
    if (!dense_ready_) prepare_dense(system);
    return dense_component(theta, c);
  }

  // The dense output's coefficients r1 to r8 of component c (for the tests).
  std::array<double, 8> dense_coefficients(std::size_t c) const {
    std::array<double, 8> r{};
    for (int m = 0; m < 8; ++m) r[m] = rcont_[m][c];
    return r;
  }

  // k_i of the last step, i from 1 to 16 (for the tests).
  const state& stage_derivative(int i) const { return k_[i - 1]; }

 private:
  using Term = dop853_tableau::Term;

  // The next step starts where the last accepted one ended: its k13 is k1.
  void take_first_stage() {
    if (!fresh_) {
      k_[0] = k_[12];
      fresh_ = true;
    }
  }

  // sum_j a_j k_j over the row's terms, left to right, in T, for every
  // component: term by term over all components, so that the components'
  // independent sums overlap.
  template <std::size_t M>
  std::array<T, N> combinations(const Term (&row)[M]) const {
    std::array<T, N> sum;
    const state& first = k_[row[0].from - 1];
#pragma GCC unroll 20
    for (std::size_t c = 0; c < N; ++c) sum[c] = numeric::product<T>(row[0].a, first[c]);
#pragma GCC unroll 16
    for (std::size_t m = 1; m < M; ++m) {
      const state& k = k_[row[m].from - 1];
#pragma GCC unroll 20
      for (std::size_t c = 0; c < N; ++c) sum[c] = sum[c] + numeric::product<T>(row[m].a, k[c]);
    }
    return sum;
  }

  // k = f(x + h sum_j a_j k_j, t + c h): one stage.
  template <class System, std::size_t M>
  void stage(System& system, const state& x, double t, double h, double node, const Term (&row)[M],
             state& k) {
    const std::array<T, N> sum = combinations(row);
    for (std::size_t c = 0; c < N; ++c) {
      numeric::store_sum(trial_[c], sum[c] * h, x[c]);  // x + h sum a_j k_j
    }
    if constexpr (takes_time<System, state>) {
      double trial_time;
      numeric::store_sum(trial_time, numeric::product<T>(node, h), t);  // t + c h
      system(trial_, k, trial_time);
    } else {
      system(trial_, k);  // an autonomous system: its stage times are not worked out
    }
  }

  // The extra stages 14 to 16 and the coefficients of the dense output:
  // r1 = x, r2 = x_new - x, r3 = h k1 - r2, r4 = r2 - h k13 - r3, and
  // r5 to r8 = h sum_i d_mi k_i (m = 4 to 7).
  template <class System>
  void prepare_dense(System& system) {
    namespace tab = dop853_tableau;
    stage(system, x_old_, t_old_, h_, tab::c14, tab::a14, k_[13]);
    stage(system, x_old_, t_old_, h_, tab::c15, tab::a15, k_[14]);
    stage(system, x_old_, t_old_, h_, tab::c16, tab::a16, k_[15]);
    const std::array<T, N> d4 = combinations(tab::d4), d5 = combinations(tab::d5),
                           d6 = combinations(tab::d6), d7 = combinations(tab::d7);
    for (std::size_t c = 0; c < N; ++c) {
      const double x = x_old_[c];
      rcont_[0][c] = x;
      const double dx = numeric::to_double(numeric::sum<T>(x_new_[c], -x));  // x_new - x
      rcont_[1][c] = dx;
      // h k1 - dx
      const double spline = numeric::to_double(numeric::product<T>(h_, k_[0][c]) - T(dx));
      rcont_[2][c] = spline;
      // (dx - h k13) - spline
      rcont_[3][c] = numeric::to_double(T(dx) - numeric::product<T>(h_, k_[12][c]) - T(spline));
      rcont_[4][c] = numeric::to_double(d4[c] * h_);  // h sum d4i k_i
      rcont_[5][c] = numeric::to_double(d5[c] * h_);
      rcont_[6][c] = numeric::to_double(d6[c] * h_);
      rcont_[7][c] = numeric::to_double(d7[c] * h_);
    }
    dense_ready_ = true;
  }

  // x(theta) = r1 + th (r2 + th1 (r3 + th (r4 + th1 (r5 + th (r6 + th1 (r7 +
  // th r8)))))) with th1 = 1 - theta, from the inside out.
  double dense_component(double theta, std::size_t c) const {
    const T rest = T(1) - T(theta);                    // th1
    T value = T(rcont_[7][c]) * theta + rcont_[6][c];  // r7 + th r8
    value = value * rest + rcont_[5][c];               // r6 + th1 (...)
    value = value * theta + rcont_[4][c];              // r5 + th (...)
    value = value * rest + rcont_[3][c];               // r4 + th1 (...)
    value = value * theta + rcont_[2][c];              // r3 + th (...)
    value = value * rest + rcont_[1][c];               // r2 + th1 (...)
    double out;
    numeric::store_sum(out, value * theta, rcont_[0][c]);  // r1 + th (...)
    return out;
  }

  std::array<state, stages> k_{};  // k_1 to k_16 [the state's units per time unit]
  state trial_{};                  // the state a stage is taken at
  state x_old_{}, x_new_{};        // the last accepted step's ends
  double t_old_ = 0;               // its start [time units]
  double h_ = 0;                   // its size [time units]
  std::array<state, 8> rcont_{};   // the dense output's r1 to r8
  bool fresh_ = false;             // k_[0] holds the next step's k1
  bool dense_ready_ = false;       // rcont_ is the last accepted step's
};

}  // namespace dynamics
