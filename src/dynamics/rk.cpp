#include <algorithm>

#include "dynamics/dynamics.hpp"

using numeric::ext;
using numeric::store;

void rk(std::int16_t n, matrix& X, double h, std::int16_t nstep) {
  const int slots = std::min<int>(n, 5);
  matrix f1, f2, f3, f4;  // stage derivatives
  matrix y;               // trial state of stages 2 to 4
  // Slots that are not advanced keep the state's value in every trial state.
  for (int i = std::max(slots, 0) + 1; i <= 5; ++i) y.M[i] = X.M[i];

  for (std::int16_t j = 1; j <= nstep; ++j) {
    fvect(X, f1);  // k1 = f(X)
    for (int i = 1; i <= slots; ++i) {
      store(y.M[i], f1.M[i] * (ext(0.5) * h) + X.M[i]);  // y = X + h/2 k1
    }
    fvect(y, f2);  // k2 = f(y)
    for (int i = 1; i <= slots; ++i) {
      store(y.M[i], f2.M[i] * (ext(0.5) * h) + X.M[i]);  // y = X + h/2 k2
    }
    fvect(y, f3);  // k3 = f(y)
    for (int i = 1; i <= slots; ++i) {
      store(y.M[i], f3.M[i] * ext(h) + X.M[i]);  // y = X + h k3
    }
    fvect(y, f4);  // k4 = f(y)
    for (int i = 1; i <= slots; ++i) {
      // X += h/6 (k1 + 2 k2 + 2 k3 + k4)
      store(X.M[i], (((ext(f1.M[i]) + f2.M[i] * ext(2)) + f3.M[i] * ext(2)) + f4.M[i]) *
                            (ext(h) / 6) +
                        X.M[i]);
    }
  }
}
