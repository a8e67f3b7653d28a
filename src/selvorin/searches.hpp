// The run's two closest-approach searches: the perigee (closest approach to
// the Earth's centre) over the whole run, and the closest return to the
// starting point over the steps after the first 1000 (or `after`).
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "dynamics/dynamics.hpp"
#include "selvorin/constants.hpp"

namespace selvorin {

// Both searches so far, with the steps counted in Step (an adaptive run
// counts its times instead, in a double): 16 bits in the run,
// as the report prints them; wider in the accuracy tool's longer runs. Each
// is the least distance over the steps it has looked at, a point of the run:
// +infinity at step 0 until the first step it looks at.
template <class Step>
struct SearchesOver {
  double minmag = std::numeric_limits<double>::infinity();   // closest distance to the
                                                             // Earth's centre [distance units]
  Step mintime = 0;                                          // step number where minmag was reached
  double closmag = std::numeric_limits<double>::infinity();  // closest distance to the start
                                                             // [distance units]
  Step minclos = 0;         // step number where closmag was reached; 0 while no step was looked at
  double from_x = start_x;  // the point the return search measures from [distance units]
  double from_y = start_y;  // [distance units]
  // The squared distances whose roots are minmag and closmag, +infinity
  // before the first closer step [distance units^2]: a step whose square is
  // not below them cannot come closer, and its root is not taken.
  double minmag_squared = std::numeric_limits<double>::infinity();
  double closmag_squared = std::numeric_limits<double>::infinity();
};
using Searches = SearchesOver<std::int16_t>;

// The squared distance from (x, y) to the Earth's centre (-mu, 0), computed
// in the extended type T and rounded to double [distance units^2].
template <class T = numeric::ext>
double earth_distance_squared(double x, double y);

// Distance from (x, y) to the Earth's centre [distance units]: the root of
// earth_distance_squared, rounded to double.
template <class T = numeric::ext>
double earth_distance(double x, double y);

// The squared distance from (x, y) to the starting point (x0, y0), rounded
// to double [distance units^2].
template <class T = numeric::ext>
double start_distance_squared(double x, double y, double x0 = start_x, double y0 = start_y);

// Distance from (x, y) to the starting point [distance units]: the root of
// start_distance_squared, rounded to double.
template <class T = numeric::ext>
double start_distance(double x, double y, double x0 = start_x, double y0 = start_y);

// Takes the position after step i into both searches; the return search
// only after step `after`. On equal distances the earlier step stays.
template <class T = numeric::ext, class Step>
void update_searches(SearchesOver<Step>& searches, std::type_identity_t<Step> i, const matrix& X,
                     std::type_identity_t<Step> after = return_after);

}  // namespace selvorin
