#include "accuracy/trial.hpp"

#include <cmath>

#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace selvorin::accuracy {

Trial run_trial(double step, int steps) {
  set_mass_fractions();
  matrix X{};
  set_initial_state(X);

  Trial trial;
  trial.step = step;
  trial.steps = steps;
  trial.perigee.distance = search_start;
  trial.closest_return.distance = search_start;
  const int return_after_steps = steps / 10;  // the report's 1000 of 10,000
  const long double c_start = jacobi(X);

  // The Earth distance of the last two steps, for the passes.
  double before_last = 0;
  double last = earth_distance(X.M[2], X.M[3]);
  // rk counts its steps in 16 bits: one step per call.
  for (int i = 1; i <= steps; ++i) {
    rk(state_slots, X, step, 1);
    trial.drift = std::fmax(trial.drift, std::fabs(jacobi(X) - c_start));

    const double to_earth = earth_distance(X.M[2], X.M[3]);
    if (to_earth < trial.perigee.distance) {
      trial.perigee = {i * step, to_earth};
      trial.perigee_step = i;
    }
    if (i >= 2 && last < before_last && last <= to_earth)
      trial.passes.push_back({(i - 1) * step, last});
    before_last = last;
    last = to_earth;

    if (i <= return_after_steps) continue;
    const double to_start = start_distance(X.M[2], X.M[3]);
    if (to_start < trial.closest_return.distance) {
      trial.closest_return = {i * step, to_start};
      trial.return_step = i;
    }
  }
  trial.x = X.M[2];
  trial.y = X.M[3];
  return trial;
}

}  // namespace selvorin::accuracy
