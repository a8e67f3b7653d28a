// One run of the built-in start with the project's stepper at a chosen step,
// measured as a user judges it: how well the Jacobi constant holds, where the
// run ends, and what the report's two searches find.
#pragma once

#include <vector>

#include "accuracy/drift_track.hpp"
#include "dynamics/dynamics.hpp"
#include "dynamics/jacobi.hpp"

namespace selvorin::accuracy {

// A closest approach: to the Earth's centre, or to the start.
struct Approach {
  double t = 0;         // time from the start [time units]
  double distance = 0;  // [distance units]
};

struct Trial {
  double step = 0;        // h [time units]
  int steps = 0;          // steps taken
  long double drift = 0;  // largest |C - C(start)| after any step
  double x = 0, y = 0;    // final position [distance units]
  int perigee_step = 0;   // the report's perigee: the closest of all steps
  Approach perigee;
  int return_step = 0;  // the closest return to the start after the first tenth of the steps
  Approach closest_return;
  std::vector<Approach> passes;  // the closest step of every pass by the Earth, in order
  // When each pass is closest by the rule the orbit picture applies to the
  // report's rows, here rows at the report's interval in time [time units].
  std::vector<double> pass_times;
  DriftTrack drift_track;  // |C - C(start)| over the run
};

// Sets the mass fractions and the built-in initial state, then takes `steps`
// single steps of size `step` with rk, measuring after each one. The searches
// use the report's own distance functions, so at the built-in step and count
// they find what the report prints.
Trial run_trial(double step, int steps);

}  // namespace selvorin::accuracy
