// The pairs of bodies a run can be set in: each pair's mass fraction, the
// distance between the bodies, the period of their revolution and both
// bodies' radii, with where each value comes from. One table that every
// program reads; plain numbers, no arithmetic.
#pragma once

#include <span>
#include <string_view>

namespace systems {

struct System {
  std::string_view name;         // as the command line names it: "sun-jupiter"
  std::string_view primary;      // the larger body: "Sun"
  std::string_view secondary;    // the smaller body: "Jupiter"
  double mu;                     // the smaller body's fraction of the pair's mass
  std::string_view length_unit;  // "miles" or "km"
  double distance;               // between the bodies: one distance unit [length unit]
  double period_days;            // of the bodies' revolution [days]
  double days_per_time_unit;     // the period over 2 pi [days]
  double primary_radius;         // [length unit]
  double secondary_radius;       // [length unit]
  std::string_view source;       // where the values come from
};

// Every system, the built-in Earth-Moon pair first.
std::span<const System> table();

// The system named `name`, or nullptr.
const System* find(std::string_view name);

// The built-in run's pair: the report's miles and days.
const System& earth_moon();

}  // namespace systems
