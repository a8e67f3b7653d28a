#include "sweep/chaos.hpp"

#include <cmath>

#include "numeric/ext.hpp"

namespace sweep {

namespace {

using T = numeric::ext;

// 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...) for 0 <= s <= 1/3: 40 terms
// leave less than 3^-80, far below the extended type's last place.
T twice_atanh(const T& s) {
  const T s2 = s * s;
  T power = s;  // s^(2k+1)
  T sum = T(0);
  for (int k = 0; k < 40; ++k) {
    sum = sum + power / T(2 * k + 1);
    power = power * s2;
  }
  return sum * T(2);
}

}  // namespace

double log10_of(double v) {
  int e = 0;
  const double half_m = std::frexp(v, &e);  // v = half_m 2^e, half_m in [1/2, 1): exact
  const double m = half_m * 2;              // in [1, 2), exact
  e -= 1;
  const T ln2 = twice_atanh(T(1) / T(3));                     // ln 2
  const T ln10 = ln2 * T(3) + twice_atanh(T(1) / T(9));       // ln 8 + ln (10/8)
  const T ln_m = twice_atanh((T(m) - T(1)) / (T(m) + T(1)));  // ln m
  return numeric::to_double((T(e) * ln2 + ln_m) / ln10);
}

void Stretch::take(dynamics::Variational& s) {
  using dynamics::phi;
  double squared;  // |Phi w0|^2, w0 = (1, 1, 1, 1)/2
  T sum = T(0);
  for (std::size_t i = 0; i < 4; ++i) {
    // w_i = (Phi_i0 + Phi_i1 + Phi_i2 + Phi_i3) / 2
    const T w = (T(s[phi(i, 0)]) + T(s[phi(i, 1)]) + T(s[phi(i, 2)]) + T(s[phi(i, 3)])) * T(0.5);
    sum = sum + w * w;
  }
  numeric::store(squared, sum);
  // The largest so far, brought to the present scaling (times 2^-600 for
  // each scaling since; exact until it is too small to matter).
  const double largest_now = std::ldexp(largest_, -600 * (scalings_ - largest_scalings_));
  if (squared > largest_now) {
    largest_ = squared;
    largest_scalings_ = scalings_;
  }
  // Far below the doubles' end (2^1024), so that no step's growth can reach it.
  if (squared > 0x1p600) {
    // Phi (and so w) times 2^-300, |w|^2 times 2^-600: exact.
    for (std::size_t k = dynamics::planar_size; k < dynamics::variational_size; ++k) {
      s[k] = std::ldexp(s[k], -300);
    }
    ++scalings_;
  }
}

double Stretch::fli() const {
  // log10 |w| = (log10 |w|^2 + 600 k log10 2) / 2
  const T log_squared = T(log10_of(largest_)) + T(600 * largest_scalings_) * T(log10_of(2.0));
  return numeric::to_double(log_squared * T(0.5));
}

}  // namespace sweep
