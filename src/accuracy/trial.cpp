#include "accuracy/trial.hpp"

#include <algorithm>
#include <cmath>

#include "plot/pass_rule.hpp"
#include "selvorin/constants.hpp"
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
  // Rows as the report has them, one every trace_interval built-in steps:
  // the squared Earth distances of the last three [distance units^2].
  const int row_every =
      std::max(1, static_cast<int>(std::lround(trace_interval * step_size / step)));
  double rows[3] = {0, 0, 0};
  int rows_seen = 0;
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

    if (i % row_every == 0) {
      const double dx = X.M[2] + earth_moon_mu, dy = X.M[3];
      rows[0] = rows[1], rows[1] = rows[2], rows[2] = dx * dx + dy * dy;
      if (++rows_seen >= 3 && plot::is_nearest(rows[0], rows[1], rows[2])) {
        const double offset = plot::closest_offset(rows[0], rows[1], rows[2]);  // [rows]
        trial.pass_times.push_back((i - row_every + offset * row_every) * step);
      }
    }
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
