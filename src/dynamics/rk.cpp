#include <algorithm>
#include <cmath>

#include "dynamics/dynamics.hpp"

using numeric::ext;
using numeric::store;

namespace {

// Whether the trial time k * c + t of a stage (c = h/2 or h) cannot fault:
// with |k| <= 2^10 and |h|, |t| <= 2^1000 nothing overflows, and a NaN or an
// infinity fails the test.
bool quiet_trial_time(double k, double h, double t) {
  return std::fabs(k) <= 0x1p10 && std::fabs(h) <= 0x1p1000 && std::fabs(t) <= 0x1p1000;
}

// The stepper, in two forms of the same arithmetic. The soft_ext form (Soft)
// works h/6 out once per step, where it is first needed, as GCC does not
// merge repeated soft_ext operations, and leaves out the trial times of
// stages 2 to 4 when they cannot fault: fvect never reads them (together 6%
// fewer instructions per step); the time's own weighted sum of four
// derivatives of 1 is 6, exactly, and is not worked out. Both forms take
// h/2 k as numeric::half_product, which soft_ext rounds straight from the
// two doubles. The x87 form has everything else at each use, as written:
// GCC merges the repeats itself and schedules the step better that way
// (naming them cost 2 ns and more per step), and the idle trial times cost
// it nothing measurable.
template <bool Soft>
void rk_with(std::int16_t n, matrix& X, double h, std::int16_t nstep) {
  const int slots = std::min<int>(n, 5);
  matrix f1, f2, f3, f4;  // stage derivatives
  matrix y;               // trial state of stages 2 to 4
  // Slots that are not advanced keep the state's value in every trial state.
  for (int i = std::max(slots, 0) + 1; i <= 5; ++i) y.M[i] = X.M[i];

  for (std::int16_t j = 1; j <= nstep; ++j) {
    fvect(X, f1);  // k1 = f(X)
    for (int i = Soft && quiet_trial_time(f1.M[1], h, X.M[1]) ? 2 : 1; i <= slots; ++i) {
      // y = X + h/2 k1
      numeric::store_sum(y.M[i], numeric::half_product(f1.M[i], h), X.M[i]);
    }
    fvect(y, f2);  // k2 = f(y)
    for (int i = Soft && quiet_trial_time(f2.M[1], h, X.M[1]) ? 2 : 1; i <= slots; ++i) {
      // y = X + h/2 k2
      numeric::store_sum(y.M[i], numeric::half_product(f2.M[i], h), X.M[i]);
    }
    fvect(y, f3);  // k3 = f(y)
    for (int i = Soft && quiet_trial_time(f3.M[1], h, X.M[1]) ? 2 : 1; i <= slots; ++i) {
      numeric::store_sum(y.M[i], numeric::product(f3.M[i], h), X.M[i]);  // y = X + h k3
    }
    fvect(y, f4);  // k4 = f(y)
    const ext sixth_h_once = Soft ? ext(h) / 6 : ext(0);
    int first = 1;  // the first slot left to the general update
    // t += h/6 * 6 when dt/dt is 1 at every stage (((1 + 2) + 2) + 1 = 6, exact).
    if (Soft && slots >= 1 && f1.M[1] == 1.0 && f2.M[1] == 1.0 && f3.M[1] == 1.0 &&
        f4.M[1] == 1.0) {
      numeric::store_sum(X.M[1], ext(6) * sixth_h_once, X.M[1]);
      first = 2;
    }
    for (int i = first; i <= slots; ++i) {
      // X += h/6 (k1 + 2 k2 + 2 k3 + k4)
      numeric::store_sum(X.M[i],
                         numeric::weighted_sum(f1.M[i], f2.M[i], f3.M[i], f4.M[i]) *
                             (Soft ? sixth_h_once : ext(h) / 6),
                         X.M[i]);
    }
  }
}

}  // namespace

void rk(std::int16_t n, matrix& X, double h, std::int16_t nstep) {
  rk_with<!numeric::ext_is_hardware>(n, X, h, nstep);
}
