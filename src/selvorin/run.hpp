// The simulation run: sets up the constants and the initial state, advances
// the state 10,000 steps, keeps the two searches, shows progress on the
// console and writes the report.
#pragma once

#include <cstdint>

#include "dynamics/dynamics.hpp"
#include "selvorin/constants.hpp"

namespace selvorin {

constexpr std::int16_t state_slots = 5;  // t, x, y, vx, vy

// Exit statuses besides 0 (and 3 for an arithmetic fault).
constexpr int status_report_failed = 1;   // the report could not be created or written
constexpr int status_console_failed = 2;  // the console could not be written (not a closed pipe)

// The run's mass fractions: mu = earth_moon_mu; mustar = 1 - mu.
void set_mass_fractions();

// The built-in initial state: t = 0, (x, y) = (1.2, 0), (vx, vy) = (0, -1.04935751).
void set_initial_state(matrix& BIGX);

// The whole program, from the state start (slots 1 to 5; the program passes
// the built-in one); returns the process exit status.
int run(const matrix& start);

}  // namespace selvorin
