// The run's constants and units, in one place: the Earth-Moon pair, the
// built-in start, the threshold of the return search, and what a unit is in
// miles and days. Plain numbers only, and no arithmetic: the plot and the
// accuracy tool read them without the run.
#pragma once

#include <cstdint>

namespace selvorin {

// The Moon's fraction of the Earth-Moon pair's total mass, 1/82.45 rounded to
// double. The Earth sits at (-mu, 0), the Moon at (1 - mu, 0).
constexpr double earth_moon_mu = 0.01212856276531231;

// The built-in start, at t = 0.
constexpr double start_x = 1.2;           // [distance units]
constexpr double start_y = 0.0;           // [distance units]
constexpr double start_vx = 0.0;          // [distance units per time unit]
constexpr double start_vy = -1.04935751;  // [distance units per time unit]

// The run's length and sampling.
constexpr double step_size = 0.001;          // h [time units]
constexpr std::int16_t steps = 10000;        // steps of the run
constexpr std::int16_t trace_interval = 10;  // a progress line and a trace row every 10 steps

// The return search looks at the steps after this one only: the craft first
// has to leave the start.
constexpr std::int16_t return_after = 1000;

// The accuracy tool's sampled searches start above any distance the
// built-in run has [distance units]; the run's own start at +infinity.
constexpr double search_start = 10.0;

// Units, as the report states them.
constexpr double miles_per_distance_unit = 238000;  // the Earth-Moon distance [miles]
constexpr double days_per_time_unit = 4.35;         // [days]
constexpr int steps_per_time_unit = 1000;           // steps of 0.001 time units
constexpr double earth_radius_miles = 4000;         // R of the Earth [miles]

}  // namespace selvorin
