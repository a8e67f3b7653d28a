// The accuracy tool's times and distances in real units, in plain doubles
// (its tables and picture show them to a few digits; the report's own
// conversions are in the run's extended arithmetic).
#pragma once

#include "selvorin/constants.hpp"

namespace selvorin::accuracy {

inline double days(double t) { return t * days_per_time_unit; }  // [time units] to [days]
inline double miles(double d) {
  return d * miles_per_distance_unit;
}  // [distance units] to [miles]

}  // namespace selvorin::accuracy
