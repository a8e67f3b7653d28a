#include "selvorin/searches.hpp"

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

// Takes step i, at the distance whose square is `squared`, into one search:
// its closest distance, the step of it, and that distance's square. The
// rounded root never falls as its argument grows, so a square not below the
// closest one has a root not below the closest distance, and only a smaller
// square is worth its root; that root must still be strictly below the
// closest distance (on equal distances the earlier step stays). A NaN square
// never comes closer.
template <class T, class Step>
void take(double squared, Step i, double& closest, Step& at, double& closest_squared) {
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
  take<T, Step>(squared_to_earth<T>(x, y), i, searches.minmag, searches.mintime,
                searches.minmag_squared);
  if (i <= after) return;
  take<T, Step>(squared_to_start<T>(x, y, searches.from_x, searches.from_y), i,
                searches.closmag, searches.minclos, searches.closmag_squared);
}

// Over both extended types, with the run's 16-bit step count and the
// accuracy tool's wider one.
#define SELVORIN_SEARCHES_OVER(T)                                                             \
  template double earth_distance_squared<T>(double x, double y);                              \
  template double earth_distance<T>(double x, double y);                                      \
  template double start_distance_squared<T>(double x, double y, double x0, double y0);        \
  template double start_distance<T>(double x, double y, double x0, double y0);                \
  template void update_searches<T, std::int16_t>(Searches&, std::int16_t, const matrix&,      \
                                                 std::int16_t);                               \
  template void update_searches<T, int>(SearchesOver<int>&, int, const matrix&, int);
SELVORIN_SEARCHES_OVER(numeric::soft_ext)
#if SELVORIN_HAVE_X87
SELVORIN_SEARCHES_OVER(long double)
#endif
#undef SELVORIN_SEARCHES_OVER

}  // namespace selvorin
