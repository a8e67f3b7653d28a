#include "equilibria/equilibria.hpp"

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace equilibria {

namespace {

using numeric::to_double;

// Comparisons in the extended type, exact: a - b is zero only where a == b
// (gradual underflow), and its sign says which is larger.
template <class T>
bool is_negative(const T& v) {
  if constexpr (numeric::is_soft<T>) {
    return v.sign() && v.sig() != 0;
  } else {
    return v < 0;
  }
}
template <class T>
bool is_zero(const T& v) {
  if constexpr (numeric::is_soft<T>) {
    return v.sig() == 0;
  } else {
    return v == 0;
  }
}
template <class T>
bool below(const T& a, const T& b) {
  return is_negative<T>(a - b);
}
template <class T>
bool same(const T& a, const T& b) {
  return is_zero<T>(a - b);
}
template <class T>
T square_root(const T& v) {
  using numeric::sqrt;
  using std::sqrt;
  return sqrt(v);
}

void check_mass_fraction(double mu) {
  if (std::isnan(mu) || mu < 0 || mu > 0.5)
    throw std::domain_error("the mass fraction must lie from 0 to 0.5");
}

// The quintic of a collinear point in gamma, the point's distance from the
// nearer body, its coefficients c[k] of gamma^k (Szebehely's form):
//   L1: g^5 - (3 - mu) g^4 + (3 - 2 mu) g^3 - mu g^2 + 2 mu g - mu,
//       x = 1 - mu - g
//   L2: g^5 + (3 - mu) g^4 + (3 - 2 mu) g^3 - mu g^2 - 2 mu g - mu,
//       x = 1 - mu + g
//   L3: g^5 + (2 + mu) g^4 + (1 + 2 mu) g^3 - (1 - mu) g^2 - 2 (1 - mu) g
//       - (1 - mu), x = -mu - g
// Each is the force equation on the x axis times the squares of the
// distances; for 0 < mu <= 0.5 each has one root in (0, 1), p(0) < 0 < p(1).
template <class T>
struct Quintic {
  T c[6];
};

template <class T>
Quintic<T> quintic(Collinear which, double mu) {
  const T m = mu;
  const T zero = 0;
  const T two_m = m * T(2);  // exact
  switch (which) {
    case Collinear::l1:
      return {{zero - m, two_m, zero - m, T(3) - two_m, m - T(3), T(1)}};
    case Collinear::l2:
      return {{zero - m, zero - two_m, zero - m, T(3) - two_m, T(3) - m, T(1)}};
    case Collinear::l3:
    default: {
      const T rest = T(1) - m;  // 1 - mu
      return {{zero - rest, zero - rest * T(2), zero - rest, T(1) + two_m, T(2) + m, T(1)}};
    }
  }
}

// p(g) and p'(g) by Horner's rule, each operation rounded to 64 bits.
template <class T>
void evaluate(const Quintic<T>& p, const T& g, T& value, T& slope) {
  value = p.c[5];
  slope = T(0);
  for (int k = 4; k >= 0; --k) {
    slope = slope * g + value;   // p' = p' g + p
    value = value * g + p.c[k];  // p = p g + c_k
  }
}

// Hill's radius (mu/3)^(1/3) for the start: Newton's t <- (2 t + a / t^2) / 3
// for a = mu/3, six times from the power of two at or above mu^(1/3) (from
// frexp, exact), which lies within a factor 3 above it: close enough for a
// start.
template <class T>
T hill_radius_estimate(double mu) {
  int exponent = 0;
  std::frexp(mu, &exponent);                  // mu = f 2^exponent, 1/2 <= f < 1, exponent <= 0
  T t = std::ldexp(1.0, -((-exponent) / 3));  // 2^ceil(exponent / 3)
  const T a = T(mu) / T(3);
  for (int k = 0; k < 6; ++k) t = (t * T(2) + a / (t * t)) / T(3);
  return t;
}

// The documented start: for L1 and L2 Hill's radius h with the first term
// of the series, g = h (1 -+ h/3); for L3 g = 1 - 7 mu/12. A start outside
// the bracket [0, 1] is 1/2.
template <class T>
T start(Collinear which, double mu) {
  const T g = which == Collinear::l3 ? T(1) - T(mu) * T(7) / T(12) : [&] {
    const T h = hill_radius_estimate<T>(mu);
    return which == Collinear::l1 ? h - h * h / T(3) : h + h * h / T(3);
  }();
  if (is_negative(g) || below<T>(T(1), g)) return T(0.5);
  return g;
}

template <class T>
T magnitude(const T& v) {
  return is_negative(v) ? T(0) - v : v;
}

// Newton's method on f (f(g, value, slope) gives f(g) and f'(g)) for its
// root in the bracket [lo, hi], f(lo) < 0 < f(hi), from the start g: each
// iteration moves the bracket's end on its side of the root to g, and a
// step that would leave the bracket is a bisection instead. It stops where
// f(g) is zero; where the correction f(g)/f'(g) is within 2^-62 of g, after
// taking it (quadratic convergence: the step before was within about 2^-31,
// so g is then as good as the 64-bit arithmetic makes f); where the bracket
// has closed to two neighbouring values; or after most_iterations.
template <class T, class F>
Root newton(const F& f, T lo, T hi, T g, T& root) {
  int iterations = 0;
  while (iterations < most_iterations) {
    ++iterations;
    T value, slope;
    f(g, value, slope);
    if (is_zero(value)) break;
    if (is_negative(value))
      lo = g;
    else
      hi = g;
    const T middle = (lo + hi) / T(2);
    if (same(middle, lo) || same(middle, hi)) break;  // the bracket has closed
    if (is_negative(slope) || is_zero(slope)) {
      g = middle;
      continue;
    }
    const T correction = value / slope;  // f(g) / f'(g)
    const T next = g - correction;
    const bool inside = below(lo, next) && below(next, hi);
    if (!below(magnitude(g) * T(0x1p-62), magnitude(correction))) {
      if (inside) g = next;
      break;
    }
    g = inside ? next : middle;
  }
  root = g;
  return {to_double(g), iterations};
}

// gamma of a collinear point: its quintic from the start, in [0, 1].
template <class T>
Root solve(Collinear which, double mu, T& gamma) {
  const Quintic<T> p = quintic<T>(which, mu);
  const auto f = [&p](const T& g, T& value, T& slope) { evaluate(p, g, value, slope); };
  return newton<T>(f, T(0), T(1), start<T>(which, mu), gamma);
}

// L1 for mu from 1/4 to 1/2, where it nears the midpoint between the bodies
// (x = 0 at mu = 1/2) and gamma near 1/2 would leave x = 1/2 - gamma - d
// only as exact as gamma is: its x itself, from the force equation written
// about the midpoint. With d = 1/2 - mu (exact) and s = x - d, the point's
// offset from the midpoint, r1 = 1/2 + s, r2 = 1/2 - s, and the force
// x = (1 - mu)/r1^2 - mu/r2^2 times (r1 r2)^2 = (1/4 - s^2)^2 is
//   f(x) = x (1/4 - s^2)^2 + x - 3 d/2 - 2 d s^2 = 0,
// the pulls' difference worked out by hand, (1/2 + d)(1/2 - s)^2 -
// (1/2 - d)(1/2 + s)^2 = d/2 - s + 2 d s^2, so that no term cancels
// another. f(-mu) = -3 d/2 - mu - d/2 < 0 < f(1 - mu) = mu; the start is the
// line through the root near mu = 1/2, x = 24 d / 17.
template <class T>
Root solve_l1_about_the_midpoint(double mu, T& x) {
  const T d = T(0.5) - T(mu);
  const auto f = [&d](const T& at, T& value, T& slope) {
    const T s = at - d;               // x - d
    const T s_squared = s * s;        // s^2
    const T w = T(0.25) - s_squared;  // 1/4 - s^2 = r1 r2
    const T w_squared = w * w;        // (r1 r2)^2
    value = at * w_squared + at - d * T(1.5) - d * T(2) * s_squared;
    // f' = w^2 - 4 x s w + 1 - 4 d s
    slope = w_squared - at * T(4) * s * w + T(1) - d * T(4) * s;
  };
  return newton<T>(f, T(0) - T(mu), T(1) - T(mu), d * T(24) / T(17), x);
}

// C = x^2 + 2 (1 - mu)/r1 + 2 mu/r2 of a collinear point, from its x and
// distances in the extended type (not from x rounded, which for a small mu
// may be nearer the body than the point).
template <class T>
double jacobi_on_the_axis(double mu, const T& x, const T& r1, const T& r2) {
  T value = x * x + (T(1) - T(mu)) * T(2) / r1;
  if (mu != 0) value = value + T(mu) * T(2) / r2;
  return to_double(value);
}

// A collinear point in the extended type: its x and its distances to the
// larger and the smaller body.
template <class T>
struct OnTheAxis {
  T x, r1, r2;
  int iterations;
};

template <class T>
OnTheAxis<T> on_the_axis(Collinear which, double mu) {
  const T one_minus_mu = T(1) - T(mu);
  T g = 0;
  switch (which) {
    case Collinear::l1: {
      if (mu == 0) return {T(1), T(1), T(0), 0};  // on the massless body
      if (mu >= 0.25) {
        T x;
        const Root root = solve_l1_about_the_midpoint<T>(mu, x);
        return {x, x + T(mu), one_minus_mu - x, root.iterations};
      }
      const Root root = solve<T>(which, mu, g);
      return {one_minus_mu - g, T(1) - g, g, root.iterations};  // x = 1 - mu - g
    }
    case Collinear::l2: {
      if (mu == 0) return {T(1), T(1), T(0), 0};
      const Root root = solve<T>(which, mu, g);
      return {one_minus_mu + g, T(1) + g, g, root.iterations};  // x = 1 - mu + g
    }
    case Collinear::l3:
    default: {
      const Root root = solve<T>(which, mu, g);
      return {T(0) - (g + T(mu)), g, T(1) + g, root.iterations};  // x = -mu - g
    }
  }
}

}  // namespace

template <class T>
Root collinear_root(Collinear which, double mu) {
  check_mass_fraction(mu);
  const OnTheAxis<T> point = on_the_axis<T>(which, mu);
  return {to_double(which == Collinear::l3 ? point.r1 : point.r2), point.iterations};
}

namespace {

// 2 Omega(x, y) less `less` in the extended type, rounded once; +infinity at
// a body with mass and beyond a double.
template <class T>
double two_omega_less(double mu, double x, double y, const T& less) {
  check_mass_fraction(mu);
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const T to_primary_x = numeric::sum<T>(x, mu);              // x + mu
  const T to_secondary_x = numeric::sum<T>(x, -1.0) + T(mu);  // x - (1 - mu)
  const T y_squared = numeric::product<T>(y, y);
  const T r1 = square_root(to_primary_x * to_primary_x + y_squared);
  const T r2 = square_root(to_secondary_x * to_secondary_x + y_squared);
  T value = numeric::product<T>(x, x) + y_squared;  // x^2 + y^2
  if (is_zero(r1)) return infinity;                 // the larger body always has mass
  value = value + (T(1) - T(mu)) * T(2) / r1;       // + 2 (1 - mu) / r1
  if (mu != 0) {
    if (is_zero(r2)) return infinity;
    value = value + T(mu) * T(2) / r2;  // + 2 mu / r2
  }
  value = value - less;
  if (below(T(DBL_MAX), value)) return infinity;
  if (below(value, T(-DBL_MAX))) return -infinity;  // a speed beyond a double's square
  return to_double(value);
}

}  // namespace

template <class T>
double two_omega(double mu, double x, double y) {
  return two_omega_less<T>(mu, x, y, T(0));
}

template <class T>
double jacobi_constant(double mu, double x, double y, double vx, double vy) {
  for (const double v : {x, y, vx, vy})
    if (std::isnan(v) || std::isinf(v)) throw std::domain_error("the state must be finite");
  return two_omega_less<T>(mu, x, y, numeric::product<T>(vx, vx) + numeric::product<T>(vy, vy));
}

template <class T>
std::array<Point, 5> points(double mu) {
  check_mass_fraction(mu);
  std::array<Point, 5> all{};
  const char* names[] = {"L1", "L2", "L3"};
  const Collinear which[] = {Collinear::l1, Collinear::l2, Collinear::l3};
  for (int k = 0; k < 3; ++k) {
    const OnTheAxis<T> p = on_the_axis<T>(which[k], mu);
    const bool near_primary = which[k] == Collinear::l3;
    all[k] = {names[k],
              to_double(p.x),
              0.0,
              jacobi_on_the_axis(mu, p.x, p.r1, p.r2),
              to_double(near_primary ? p.r1 : p.r2),
              near_primary ? Body::primary : Body::secondary};
  }
  if (mu == 0.5) all[0].nearer = Body::both;  // L1 midway between equal bodies
  // L4 and L5: the triangles' third corners, (1/2 - mu, +-sqrt(3)/2).
  const double x = to_double(T(0.5) - T(mu));
  const double y = to_double(square_root(T(3)) / T(2));
  // C there is 2 Omega at the point rounded: both distances are near 1,
  // and 2 Omega is flat at the point, so the rounding moves it by far less
  // than its last place.
  const double c = two_omega<T>(mu, x, y);
  all[3] = {"L4", x, y, c, 1.0, Body::both};
  all[4] = {"L5", x, -y, two_omega<T>(mu, x, -y), 1.0, Body::both};
  return all;
}

template std::array<Point, 5> points<numeric::soft_ext>(double mu);
template double two_omega<numeric::soft_ext>(double mu, double x, double y);
template double jacobi_constant<numeric::soft_ext>(double mu, double x, double y, double vx,
                                                   double vy);
template Root collinear_root<numeric::soft_ext>(Collinear which, double mu);
#if SELVORIN_HAVE_X87
template std::array<Point, 5> points<long double>(double mu);
template double two_omega<long double>(double mu, double x, double y);
template double jacobi_constant<long double>(double mu, double x, double y, double vx, double vy);
template Root collinear_root<long double>(Collinear which, double mu);
#endif

}  // namespace equilibria
