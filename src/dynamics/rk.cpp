#include <algorithm>

#include "dynamics/dynamics.hpp"

using numeric::ext;
using numeric::store;

namespace {

// The stepper, with h/2 and h/6 worked out once per step (Once) or at each
// use. soft_ext takes them once: GCC does not merge its repeated operations
// (3% fewer instructions per step). The x87 takes them at each use: GCC
// merges the repeats itself and schedules the step better that way (naming
// them cost 2 ns and more per step).
template <bool Once>
void rk_with(std::int16_t n, matrix& X, double h, std::int16_t nstep) {
  const int slots = std::min<int>(n, 5);
  matrix f1, f2, f3, f4;  // stage derivatives
  matrix y;               // trial state of stages 2 to 4
  // Slots that are not advanced keep the state's value in every trial state.
  for (int i = std::max(slots, 0) + 1; i <= 5; ++i) y.M[i] = X.M[i];

  for (std::int16_t j = 1; j <= nstep; ++j) {
    fvect(X, f1);  // k1 = f(X)
    const ext half_h_once = Once ? ext(0.5) * h : ext(0);
    for (int i = 1; i <= slots; ++i) {
      store(y.M[i], f1.M[i] * (Once ? half_h_once : ext(0.5) * h) + X.M[i]);  // y = X + h/2 k1
    }
    fvect(y, f2);  // k2 = f(y)
    for (int i = 1; i <= slots; ++i) {
      store(y.M[i], f2.M[i] * (Once ? half_h_once : ext(0.5) * h) + X.M[i]);  // y = X + h/2 k2
    }
    fvect(y, f3);  // k3 = f(y)
    for (int i = 1; i <= slots; ++i) {
      store(y.M[i], numeric::product(f3.M[i], h) + X.M[i]);  // y = X + h k3
    }
    fvect(y, f4);  // k4 = f(y)
    const ext sixth_h_once = Once ? ext(h) / 6 : ext(0);
    for (int i = 1; i <= slots; ++i) {
      // X += h/6 (k1 + 2 k2 + 2 k3 + k4)
      store(X.M[i], (((ext(f1.M[i]) + f2.M[i] * ext(2)) + f3.M[i] * ext(2)) + f4.M[i]) *
                            (Once ? sixth_h_once : ext(h) / 6) +
                        X.M[i]);
    }
  }
}

}  // namespace

void rk(std::int16_t n, matrix& X, double h, std::int16_t nstep) {
  rk_with<!numeric::ext_is_hardware>(n, X, h, nstep);
}
