#include "accuracy/trial.hpp"

#include <cmath>

#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace selvorin::accuracy {

long double jacobi(const matrix& X) {
  const long double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  const long double r1 = std::sqrt((x + mu) * (x + mu) + y * y);          // to the Earth
  const long double r2 = std::sqrt((x - mustar) * (x - mustar) + y * y);  // to the Moon
  return x * x + y * y + 2 * mustar / r1 + 2 * mu / r2 - (vx * vx + vy * vy);
}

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
    const long double drift = std::fabs(jacobi(X) - c_start);
    trial.drift = std::fmax(trial.drift, drift);
    trial.drift_track.add(i * step, static_cast<double>(drift));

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
