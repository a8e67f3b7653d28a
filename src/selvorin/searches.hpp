// The run's two closest-approach searches: the perigee (closest approach to
// the Earth's centre) over the whole run, and the closest return to the
// starting point over the steps after the first 1000.
#pragma once

#include <cstdint>

#include "dynamics/dynamics.hpp"
#include "selvorin/constants.hpp"

namespace selvorin {

constexpr double search_start = 10.0;  // start value of both searches [distance units]

struct Searches {
  double minmag = search_start;   // closest distance to the Earth's centre [distance units]
  std::int16_t mintime = 0;       // step number where minmag was reached
  double closmag = search_start;  // closest distance to the start [distance units]
  std::int16_t minclos = 0;       // step number where closmag was reached
};

// Distance from (x, y) to the Earth's centre (-mu, 0) [distance units].
double earth_distance(double x, double y);

// Distance from (x, y) to the starting point (1.2, 0) [distance units].
double start_distance(double x, double y);

// Takes the position after step i into both searches. On equal distances the
// earlier step stays.
void update_searches(Searches& searches, std::int16_t i, const matrix& X);

}  // namespace selvorin
