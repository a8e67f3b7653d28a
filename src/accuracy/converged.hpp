// An independent reference run: the built-in start integrated with
// Boost.Odeint's adaptive Dormand-Prince 5(4) with dense output, in plain
// doubles, far below the error of any of the project's fixed steps. The
// searches look at the continuous trajectory, not at step points: a sampled
// minimum, then the closest point of the path about that sample. Built only
// where Boost is found (SELVORIN_HAVE_ODEINT); the record is always there.
#pragma once

#include <vector>

#include "accuracy/drift_track.hpp"
#include "accuracy/plain_equations.hpp"
#include "accuracy/trial.hpp"

namespace selvorin::accuracy {

struct Converged {
  PlainState end{};              // the state at t_end
  long double drift = 0;         // largest |C - C(start)| over the samples
  Approach perigee;              // the closest of all passes by the Earth
  Approach closest_return;       // the closest return to the start after the first tenth
  std::vector<Approach> passes;  // every pass by the Earth, in order
  DriftTrack drift_track;        // |C - C(start)| over the run
};

// From `start` to t_end [time units], with absolute and relative error
// tolerance `tolerance` per step. The closest return is to start's position.
// Sets the mass fractions.
Converged converged_run(const PlainState& start, double t_end, double tolerance);

// The same from the built-in start.
Converged converged_run(double t_end, double tolerance);

}  // namespace selvorin::accuracy
