// The classical fourth-order Runge-Kutta step over any system of N doubles,
// with the run's roundings: each trial state and the new state rounded to
// double slot by slot, every other value extended (numeric/ext.hpp). For the
// run's own five slots it computes what rk does, to the bit; here the system
// is an argument (the equations of motion with their transition matrix, a
// test's oscillator).
#pragma once

#include <array>
#include <cstddef>

#include "numeric/ext.hpp"

namespace dynamics {

template <std::size_t N>
using State = std::array<double, N>;

// One step of size h of X' = rates(X): rates(X, F) writes the N rates of X
// into F and reads no time (the systems here are autonomous).
template <class T = numeric::ext, std::size_t N, class Rates>
void rk4_step(State<N>& X, double h, const Rates& rates) {
  State<N> k1, k2, k3, k4;  // stage rates
  State<N> y;               // trial state of stages 2 to 4
  rates(X, k1);             // k1 = f(X)
  for (std::size_t i = 0; i < N; ++i) {
    numeric::store_sum_half_product<T>(y[i], k1[i], h, X[i]);  // y = X + h/2 k1
  }
  rates(y, k2);  // k2 = f(y)
  for (std::size_t i = 0; i < N; ++i) {
    numeric::store_sum_half_product<T>(y[i], k2[i], h, X[i]);  // y = X + h/2 k2
  }
  rates(y, k3);  // k3 = f(y)
  for (std::size_t i = 0; i < N; ++i) {
    numeric::store_sum_product<T>(y[i], k3[i], h, X[i]);  // y = X + h k3
  }
  rates(y, k4);                // k4 = f(y)
  const T sixth_h = T(h) / 6;  // h/6
  for (std::size_t i = 0; i < N; ++i) {
    // X += h/6 (k1 + 2 k2 + 2 k3 + k4)
    numeric::store_sum_weighted<T>(X[i], k1[i], k2[i], k3[i], k4[i], sixth_h, h, X[i]);
  }
}

// The fixed-step method as an argument of the searches: step(X, h) takes one
// step of size h.
template <class Rates, class T = numeric::ext>
struct Rk4 {
  Rates rates;
  template <std::size_t N>
  void operator()(State<N>& X, double h) const {
    rk4_step<T>(X, h, rates);
  }
};

}  // namespace dynamics
