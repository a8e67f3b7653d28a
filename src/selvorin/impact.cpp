#include "selvorin/impact.hpp"

#include <cmath>

#include "selvorin/searches.hpp"

namespace selvorin {

namespace {

// Whether (x, y) is surely outside the disc of radius r round (cx, 0): off
// by r or more along either axis. Asked without a signal for a NaN; the
// difference of doubles cannot overflow where the run's state is finite.
bool surely_outside(double x, double y, double cx, double r) {
  return r == 0 || std::isgreaterequal(std::fabs(x - cx), r) ||
         std::isgreaterequal(std::fabs(y), r);
}

}  // namespace

template <class T>
double distance_to(Inside body, double x, double y) {
  return body == Inside::secondary ? start_distance<T>(x, y, mustar, 0.0) : earth_distance<T>(x, y);
}

template <class T>
Inside inside(double x, double y, const Radii& radii) {
  if (!surely_outside(x, y, -mu, radii.primary) &&
      distance_to<T>(Inside::primary, x, y) < radii.primary) {
    return Inside::primary;
  }
  if (!surely_outside(x, y, mustar, radii.secondary) &&
      distance_to<T>(Inside::secondary, x, y) < radii.secondary) {
    return Inside::secondary;
  }
  return Inside::none;
}

template Inside inside<numeric::soft_ext>(double, double, const Radii&);
template double distance_to<numeric::soft_ext>(Inside, double, double);
#if SELVORIN_HAVE_X87
template Inside inside<long double>(double, double, const Radii&);
template double distance_to<long double>(Inside, double, double);
#endif

}  // namespace selvorin
