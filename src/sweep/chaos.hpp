// The fast Lyapunov indicator of a start (Froeschle, Lega and Gonczi 1997):
// FLI(t) = the largest log10 |w(tau)| for tau up to t, w(tau) = Phi(tau) w0
// the tangent vector from w0 = (1, 1, 1, 1)/2 carried by the state
// transition matrix of the variational equations (dynamics/variational).
// It grows about linearly with t on a chaotic orbit and like log10 t on a
// regular one. In the run's arithmetic: the same bits on every machine.
#pragma once

#include "dynamics/variational.hpp"

namespace sweep {

// log10(v) of a finite v > 0: v = m 2^e with m in [1, 2) (exact), ln m =
// 2 atanh((m - 1)/(m + 1)) by its series, ln 2 = 2 atanh(1/3) and ln 10 =
// 3 ln 2 + 2 atanh(1/9) the same way, every operation in the extended type,
// rounded to double once.
double log10_of(double v);

// The largest |w|^2 so far, Phi kept within the doubles by exact scalings.
class Stretch {
 public:
  // Takes the state's Phi (and scales it down by 2^-300 where |w| has
  // grown past 2^300, which changes no bit of the rest).
  void take(dynamics::Variational& s);
  // The indicator so far: log10 of the largest |w|.
  double fli() const;

 private:
  double largest_ = 1;  // |w|^2 of the scaled Phi, at its largest [1]
  int scalings_ = 0;    // of 2^-300 so far
  int largest_scalings_ = 0;
};

}  // namespace sweep
