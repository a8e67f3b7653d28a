#include "selvorin/searches.hpp"

using numeric::to_double;

namespace selvorin {

template <class T>
double earth_distance(double x, double y) {
  // sqrt((x + mu)^2 + y^2)
  const T to_earth_x = numeric::sum<T>(x, mu);
  double squared;
  numeric::store_sum_of_squares(squared, numeric::squared_rounded_sum(to_earth_x, x, mu), sqr<T>(y));
  return numeric::rounded_root<T>(squared);
}

template <class T>
double start_distance(double x, double y, double x0, double y0) {
  // sqrt((x - x0)^2 + (y - y0)^2), x0 = 1.2 and y0 = 0 in the run
  const T from_start_x = numeric::sum<T>(x, -x0);
  double from_start_y;
  numeric::store_difference(from_start_y, T(y), T(y0));
  double squared;
  numeric::store_sum_of_squares(squared, numeric::squared_rounded_sum(from_start_x, x, -x0),
                     sqr<T>(from_start_y));
  return numeric::rounded_root<T>(squared);
}

template <class T, class Step>
void update_searches(SearchesOver<Step>& searches, std::type_identity_t<Step> i, const matrix& X,
                     std::type_identity_t<Step> after) {
  const double x = X.M[2];
  const double y = X.M[3];
  const double currentmag = earth_distance<T>(x, y);
  if (currentmag < searches.minmag) {
    searches.minmag = currentmag;
    searches.mintime = i;
  }
  if (i <= after) return;
  const double currentclos = start_distance<T>(x, y, searches.from_x, searches.from_y);
  if (currentclos < searches.closmag) {
    searches.closmag = currentclos;
    searches.minclos = i;
  }
}

// Over both extended types, with the run's 16-bit step count and the
// accuracy tool's wider one.
#define SELVORIN_SEARCHES_OVER(T)                                                             \
  template double earth_distance<T>(double x, double y);                                      \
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
