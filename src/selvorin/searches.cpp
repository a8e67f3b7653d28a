#include "selvorin/searches.hpp"

#include "numeric/two_double.hpp"

namespace selvorin {

namespace {

// (a - b)^2 of two doubles, a - b rounded to double and then squared,
// unrounded. a - 0 is a but for a zero's sign, which the square drops: a
// zero b (the run's y0) needs no difference, which soft_ext would make the
// long way.
template <class T>
[[gnu::always_inline]] inline T squared_difference(double a, double b) {
  if (b == 0) return sqr<T>(a);
  const T difference = numeric::sum<T>(a, -b);
  return numeric::squared_rounded_sum(difference, a, -b);
}

// earth_distance_squared and start_distance_squared, laid out in full where
// the searches call them.
template <class T>
[[gnu::always_inline]] inline double squared_to_earth(double x, double y) {
  // (x + mu)^2 + y^2
  const T to_earth_x = numeric::sum<T>(x, mu);
  double squared;
  numeric::store_sum_of_squares(squared, numeric::squared_rounded_sum(to_earth_x, x, mu),
                                sqr<T>(y));
  return squared;
}

template <class T>
[[gnu::always_inline]] inline double squared_to_start(double x, double y, double x0, double y0) {
  // (x - x0)^2 + (y - y0)^2, x0 = 1.2 and y0 = 0 in the run
  double squared;
  numeric::store_sum_of_squares(squared, squared_difference<T>(x, x0),
                                squared_difference<T>(y, y0));
  return squared;
}

// A value that the square of a distance, (a + b)^2 + (c + d)^2 as the
// searches work it out, cannot fall below: the same sum in double, lowered
// by 2^-46 of it. The searches' roundings (each difference to 64 bits and
// then to double, each square and the sum to 64 bits, the sum then to
// double) move it by 3.002 2^-53 of its value at most, those in double by
// 4.001 2^-53: far less (tools/bounds.py derives 2^-50). With each operand
// at most 2^500 and the sum at least 2^-900 nothing in double overflows,
// and what underflows is too small to count; elsewhere (non-finite operands
// among them, told from their bits) it is 0, which rules nothing out.
double square_below(double a, double b, double c, double d) {
  using numeric::two::magnitude_within;
  if (!(magnitude_within(a, 0.0, 0x1p500) && magnitude_within(b, 0.0, 0x1p500) &&
        magnitude_within(c, 0.0, 0x1p500) && magnitude_within(d, 0.0, 0x1p500))) {
    return 0.0;
  }
  const double first = a + b, second = c + d;
  const double square = first * first + second * second;
  // Its constants: tools/bounds.py, "square below".
  return square >= 0x1p-900 ? square * (1 - 0x1p-46) : 0.0;
}

// Takes step i into one search, whose square of the distance is
// squared_distance(), never below square_below(): its closest distance, the
// step of it, and that distance's square. The rounded root never falls as
// its argument grows, so a square not below the closest one has a root not
// below the closest distance, and only a smaller square is worth its root;
// that root must still be strictly below the closest distance (on equal
// distances the earlier step stays). A NaN square never comes closer.
// Where T is soft_ext, whose squares cost many times the estimate, a square
// that cannot come below the closest one is not worked out; the x87's cost
// less than the estimate.
template <class T, class Step, class Below, class Square>
[[gnu::always_inline]] inline void take(Below square_below, Square squared_distance, Step i,
                                        double& closest, Step& at, double& closest_squared) {
  if constexpr (numeric::estimates_first<T>) {
    if (square_below() >= closest_squared) return;
  }
  const double squared = squared_distance();
  if (!(squared < closest_squared)) return;
  const double distance = numeric::rounded_root<T>(squared);
  if (distance < closest) {
    closest = distance;
    at = i;
    closest_squared = squared;
  }
}

}  // namespace

template <class T>
double earth_distance_squared(double x, double y) {
  return squared_to_earth<T>(x, y);
}

template <class T>
double earth_distance(double x, double y) {
  return numeric::rounded_root<T>(squared_to_earth<T>(x, y));
}

template <class T>
double start_distance_squared(double x, double y, double x0, double y0) {
  return squared_to_start<T>(x, y, x0, y0);
}

template <class T>
double start_distance(double x, double y, double x0, double y0) {
  return numeric::rounded_root<T>(squared_to_start<T>(x, y, x0, y0));
}

template <class T, class Step>
void update_searches(SearchesOver<Step>& searches, std::type_identity_t<Step> i, const matrix& X,
                     std::type_identity_t<Step> after) {
  const double x = X.M[2];
  const double y = X.M[3];
  take<T, Step>([&] { return square_below(x, mu, y, 0.0); },
                [&] { return squared_to_earth<T>(x, y); }, i, searches.minmag, searches.mintime,
                searches.minmag_squared);
  if (i <= after) return;
  const double x0 = searches.from_x, y0 = searches.from_y;
  take<T, Step>([&] { return square_below(x, -x0, y, -y0); },
                [&] { return squared_to_start<T>(x, y, x0, y0); }, i, searches.closmag,
                searches.minclos, searches.closmag_squared);
}

// Over both extended types, with the run's 16-bit step count and the
// accuracy tool's wider one.
#define SELVORIN_SEARCHES_OVER(T)                                                        \
  template double earth_distance_squared<T>(double x, double y);                         \
  template double earth_distance<T>(double x, double y);                                 \
  template double start_distance_squared<T>(double x, double y, double x0, double y0);   \
  template double start_distance<T>(double x, double y, double x0, double y0);           \
  template void update_searches<T, std::int16_t>(Searches&, std::int16_t, const matrix&, \
                                                 std::int16_t);                          \
  template void update_searches<T, int>(SearchesOver<int>&, int, const matrix&, int);    \
  template void update_searches<T, double>(SearchesOver<double>&, double, const matrix&, double);
SELVORIN_SEARCHES_OVER(numeric::soft_ext)
#if SELVORIN_HAVE_X87
SELVORIN_SEARCHES_OVER(long double)
#endif
#undef SELVORIN_SEARCHES_OVER

}  // namespace selvorin
