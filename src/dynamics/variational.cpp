#include "dynamics/variational.hpp"

namespace dynamics {

Variational with_identity(double x, double y, double vx, double vy) {
  Variational s{};
  s[0] = x;
  s[1] = y;
  s[2] = vx;
  s[3] = vy;
  for (std::size_t i = 0; i < planar_size; ++i) s[phi(i, i)] = 1.0;
  return s;
}

namespace {

// (vx, vy, ax, ay) of the first four slots of s, through fvect.
template <class T, std::size_t N>
void state_rates(const State<N>& s, State<N>& rates) {
  matrix X, F;
  X.M[1] = 0.0;  // fvect reads no time
  for (std::size_t i = 0; i < planar_size; ++i) X.M[i + 2] = s[i];
  fvect<T>(X, F);
  for (std::size_t i = 0; i < planar_size; ++i) rates[i] = F.M[i + 2];
}

}  // namespace

template <class T>
void planar_rates(const Planar& s, Planar& rates) {
  state_rates<T>(s, rates);
}

template <class T>
void variational_rates(const Variational& s, Variational& rates) {
  state_rates<T>(s, rates);
  const double x = s[0];  // distance units
  const double y = s[1];  // distance units

  // r1^2 and r2^2 with fvect's roundings, and their cubes' roots.
  const T to_earth_x = numeric::sum<T>(x, mu);      // x + mu
  const T to_moon_x = numeric::sum<T>(x, -mustar);  // x - mustar
  const T y_squared = sqr<T>(y);
  double r1_squared, r2_squared;
  numeric::store_sum_of_squares(r1_squared, numeric::squared_rounded_sum(to_earth_x, x, mu),
                                y_squared);
  numeric::store_sum_of_squares(r2_squared, numeric::squared_rounded_sum(to_moon_x, x, -mustar),
                                y_squared);
  const T earth_pull = T(mustar) / numeric::cube_of_rounded_root<T>(r1_squared);  // mustar/r1^3
  const T moon_pull = T(mu) / numeric::cube_of_rounded_root<T>(r2_squared);       // mu/r2^3
  const T earth_tide = earth_pull * 3.0 / T(r1_squared);                          // 3 mustar/r1^5
  const T moon_tide = moon_pull * 3.0 / T(r2_squared);                            // 3 mu/r2^5

  const T centre = T(1) - earth_pull - moon_pull;  // 1 - mustar/r1^3 - mu/r2^3
  // Uxx = centre + 3 mustar (x+mu)^2/r1^5 + 3 mu (x-mustar)^2/r2^5
  const T uxx = centre + earth_tide * to_earth_x * to_earth_x + moon_tide * to_moon_x * to_moon_x;
  // Uyy = centre + (3 mustar/r1^5 + 3 mu/r2^5) y^2
  const T uyy = centre + (earth_tide + moon_tide) * y_squared;
  // Uxy = (3 mustar (x+mu)/r1^5 + 3 mu (x-mustar)/r2^5) y
  const T uxy = (earth_tide * to_earth_x + moon_tide * to_moon_x) * y;

  for (std::size_t j = 0; j < planar_size; ++j) {
    const double p0 = s[phi(0, j)], p1 = s[phi(1, j)], p2 = s[phi(2, j)], p3 = s[phi(3, j)];
    rates[phi(0, j)] = p2;  // Phi0j' = Phi2j
    rates[phi(1, j)] = p3;  // Phi1j' = Phi3j
    // Phi2j' = Uxx Phi0j + Uxy Phi1j + 2 Phi3j
    numeric::store(rates[phi(2, j)], uxx * p0 + uxy * p1 + T(p3) * 2.0);
    // Phi3j' = Uxy Phi0j + Uyy Phi1j - 2 Phi2j
    numeric::store(rates[phi(3, j)], uxy * p0 + uyy * p1 - T(p2) * 2.0);
  }
}

template void planar_rates<numeric::soft_ext>(const Planar&, Planar&);
template void variational_rates<numeric::soft_ext>(const Variational&, Variational&);
#if SELVORIN_HAVE_X87
template void planar_rates<long double>(const Planar&, Planar&);
template void variational_rates<long double>(const Variational&, Variational&);
#endif

}  // namespace dynamics
