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
  // The report's searches, over a count of steps that may pass 16 bits, the
  // return search after the same tenth of the run (the report's 1000 of
  // 10,000).
  SearchesOver<int> searches;
  const int return_after_steps = steps / 10;
  const long double c_start = jacobi(X);

  // The Earth distance of the last two steps, for the passes.
  double before_last = 0;
  double last = earth_distance(X.M[2], X.M[3]);
  // rk counts its steps in 16 bits: one step per call.
  for (int i = 1; i <= steps; ++i) {
    rk(state_slots, X, step, 1);
    const long double drift = std::fabs(jacobi(X) - c_start);
    trial.drift = std::fmax(trial.drift, drift);
    trial.drift_track.add(i * step, static_cast<double>(drift));

    update_searches(searches, i, X, return_after_steps);

    const double to_earth = earth_distance(X.M[2], X.M[3]);
    if (i >= 2 && last < before_last && last <= to_earth)
      trial.passes.push_back({(i - 1) * step, last});
    before_last = last;
    last = to_earth;
  }
  trial.x = X.M[2];
  trial.y = X.M[3];
  trial.perigee_step = searches.mintime;
  trial.perigee = {searches.mintime * step, searches.minmag};
  trial.return_step = searches.minclos;
  trial.closest_return = {searches.minclos * step, searches.closmag};
  return trial;
}

}  // namespace selvorin::accuracy
