#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "dynamics/dynamics.hpp"

namespace {

// fvect never reads the time, so the trial times of stages 2 to 4 matter
// only for the faults they may raise. Where T is better served so
// (numeric::skips_unread_values), a trial time k c + t (c = h/2 or h) is
// worked out only where it could fault, so that the run faults where the
// method as written would. With |k| <= 2^10 and |h|, |t| <= 2^1000 nothing
// overflows, and a NaN or an infinity fails the test.
template <class T>
bool skip_trial_slot(int i, double k, double h, double t) {
  return numeric::skips_unread_values<T> && i == 1 && std::fabs(k) <= 0x1p10 &&
         std::fabs(h) <= 0x1p1000 && std::fabs(t) <= 0x1p1000;
}

// Slot i of the derivative f at the state s: dx/dt and dy/dt (slots 2 and 3)
// are the velocities of s itself, the doubles fvect copies into f. Read from
// s, a trial position waits for one memory round trip fewer. A stage loop
// reads s[4] and s[5] before it writes them, so s may be the trial state the
// loop is overwriting. soft_ext, bound by its count of instructions rather
// than by waiting, reads f alone: the same doubles without the test.
template <class T>
[[gnu::always_inline]] inline double rate(const matrix& f, const matrix& s, int i) {
  if constexpr (numeric::is_soft<T>) return f.M[i];
  return i == 2 || i == 3 ? s.M[i + 2] : f.M[i];
}

// Calls update(i) for the slots i = 1 to `slots` in turn: a loop for an int,
// each slot written out for a count known when compiling (GCC keeps a loop
// of five at -O2, with its control and the tests of the slot on the step's
// way).
template <class Slots, class Update>
[[gnu::always_inline]] inline void each_slot(Slots slots, Update update) {
  if constexpr (std::is_same_v<Slots, int>) {
    for (int i = 1; i <= slots; ++i) update(i);
  } else {
    [&]<int... k>(std::integer_sequence<int, k...>) { (update(k + 1), ...); }
    (std::make_integer_sequence<int, Slots::value>{});
  }
}

// nstep steps over slots 1 to `slots` of X, an int or, for the run's five,
// a count known when compiling, so that the slot loops are laid out in full:
// the x87's step waits on latencies, which loop control and the tests in it
// lengthen, and soft_ext's slot updates, settled from estimates in double,
// are short enough now that their copies cost less than the loop.
template <class T, class Slots>
void steps(Slots slots, matrix& X, double h, std::int16_t nstep) {
  matrix f1, f2, f3, f4;  // stage derivatives
  matrix y;               // trial state of stages 2 to 4
  // Slots that are not advanced keep the state's value in every trial state.
  for (int i = std::max<int>(slots, 0) + 1; i <= 5; ++i) y.M[i] = X.M[i];

  for (std::int16_t j = 1; j <= nstep; ++j) {
    fvect<T>(X, f1);  // k1 = f(X)
    each_slot(slots, [&](int i) {
      if (skip_trial_slot<T>(i, f1.M[1], h, X.M[1])) return;
      numeric::store_sum_half_product<T>(y.M[i], rate<T>(f1, X, i), h, X.M[i]);  // y = X + h/2 k1
    });
    fvect<T>(y, f2);  // k2 = f(y)
    each_slot(slots, [&](int i) {
      if (skip_trial_slot<T>(i, f2.M[1], h, X.M[1])) return;
      numeric::store_sum_half_product<T>(y.M[i], rate<T>(f2, y, i), h, X.M[i]);  // y = X + h/2 k2
    });
    fvect<T>(y, f3);  // k3 = f(y)
    each_slot(slots, [&](int i) {
      if (skip_trial_slot<T>(i, f3.M[1], h, X.M[1])) return;
      numeric::store_sum_product<T>(y.M[i], rate<T>(f3, y, i), h, X.M[i]);  // y = X + h k3
    });
    fvect<T>(y, f4);             // k4 = f(y)
    const T sixth_h = T(h) / 6;  // h/6
    each_slot(slots, [&](int i) {
      // X += h/6 (k1 + 2 k2 + 2 k3 + k4)
      numeric::store_sum_weighted<T>(X.M[i], rate<T>(f1, X, i), f2.M[i], f3.M[i], rate<T>(f4, y, i),
                                     sixth_h, h, X.M[i]);
    });
  }
}

}  // namespace

template <class T>
void rk(std::int16_t n, matrix& X, double h, std::int16_t nstep) {
  if (n >= 5) {
    return steps<T>(std::integral_constant<int, 5>{}, X, h, nstep);
  }
  steps<T>(std::min<int>(n, 5), X, h, nstep);
}

template void rk<numeric::soft_ext>(std::int16_t n, matrix& X, double h, std::int16_t nstep);
#if SELVORIN_HAVE_X87
template void rk<long double>(std::int16_t n, matrix& X, double h, std::int16_t nstep);
#endif
