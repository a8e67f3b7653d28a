#include "periodic/stability.hpp"

#include <cmath>

#include "numeric/ext.hpp"

namespace periodic {

using numeric::ext;

namespace {

// The square root of an extended value rounded to double, as the run takes
// roots: of the double.
ext root_of(const ext& value) { return numeric::root(numeric::to_double(value)); }

// The pair lambda, 1/lambda of s = lambda + 1/lambda: real for |s| >= 2,
// else e^(+-i theta) with cos theta = s/2.
void pair_of(double s, Complex& big, Complex& small) {
  // d = s^2 - 4
  const double d = numeric::to_double(numeric::product(s, s) - ext(4));
  if (d >= 0) {
    const ext r = root_of(ext(d));
    // lambda = (s +- sqrt(d)) / 2, the larger in modulus first.
    const ext sum = s >= 0 ? ext(s) + r : ext(s) - r;
    big = {numeric::to_double(sum * 0.5), 0.0};
    small = {numeric::to_double(ext(2) / sum), 0.0};  // 1/lambda = 2 / (s +- sqrt(d))
    return;
  }
  const double im = numeric::to_double(root_of(ext(0) - ext(d)) * 0.5);  // sqrt(4 - s^2) / 2
  const double re = numeric::to_double(ext(s) * 0.5);
  big = {re, im};
  small = {re, -im};
}

double modulus_of(const Complex& z) {
  if (z.im == 0.0) return std::fabs(z.re);
  return numeric::rounded_root(
      numeric::to_double(numeric::product(z.re, z.re) + numeric::product(z.im, z.im)));
}

}  // namespace

Stability eigenvalues(const dynamics::State<16>& m) {
  Stability st{};
  st.monodromy = m;
  const auto at = [&](int i, int j) { return m[4 * i + j]; };
  // a = tr M
  const ext a = ext(at(0, 0)) + at(1, 1) + at(2, 2) + at(3, 3);
  // b = sum over i < j of M_ii M_jj - M_ij M_ji
  ext b = ext(0);
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      b = b + (numeric::product(at(i, i), at(j, j)) - numeric::product(at(i, j), at(j, i)));
    }
  }
  const double a_d = numeric::to_double(a);
  // a^2 - 4 (b - 2), the discriminant of s^2 - a s + (b - 2)
  const double disc = numeric::to_double(numeric::product(a_d, a_d) - (b - ext(2)) * 4.0);
  const ext r = disc > 0 ? root_of(ext(disc)) : ext(0);
  const double s1 = numeric::to_double((a + r) * 0.5), s2 = numeric::to_double((a - r) * 0.5);
  // The trivial pair's s is the one nearer 2.
  const bool first_trivial = std::fabs(s1 - 2) < std::fabs(s2 - 2);
  st.s_trivial = first_trivial ? s1 : s2;
  st.s_far = first_trivial ? s2 : s1;
  pair_of(st.s_far, st.lambda[0], st.lambda[1]);
  pair_of(st.s_trivial, st.lambda[2], st.lambda[3]);
  for (int i = 0; i < 4; ++i) st.modulus[i] = modulus_of(st.lambda[i]);
  st.lambda_max = std::fmax(st.modulus[0], st.modulus[1]);
  // nu = (|lambda_max| + 1/|lambda_max|) / 2
  st.nu = numeric::to_double((ext(st.lambda_max) + ext(1) / ext(st.lambda_max)) * 0.5);
  st.stable = st.nu <= 1.0;
  return st;
}

std::optional<Stability> judge(const Corrected& orbit, const Settings& settings, Trouble& trouble) {
  Settings whole = settings;
  whole.crossing = 2 * settings.crossing;
  whole.time_limit = 2 * settings.time_limit;
  const auto full = half_orbit(orbit.x0, orbit.vy0, whole, trouble);
  if (!full) return std::nullopt;
  dynamics::State<16> m;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) m[4 * i + j] = full->crossing.state[dynamics::phi(i, j)];
  }
  return eigenvalues(m);
}

}  // namespace periodic
