#include "accuracy/runs.hpp"

#include "selvorin/run.hpp"
#ifdef SELVORIN_HAVE_ODEINT
#include "accuracy/published_orbit.hpp"
#endif

namespace selvorin::accuracy {

namespace {

#ifdef SELVORIN_HAVE_ODEINT
// One period and a little: the return comes once.
Period period_from(const PlainState& start, double t_end) {
  return {start[3], converged_run(start, t_end, period_tolerance).closest_return,
          converged_run(start, t_end, 10 * period_tolerance).closest_return};
}
#endif

}  // namespace

Runs make_runs() {
  Runs runs;
  for (int k = 0; k <= halvings; ++k) {
    // Halving a power-of-two fraction of the step is exact.
    runs.trials.push_back(run_trial(step_size / (1 << k), steps * (1 << k)));
  }
#ifdef SELVORIN_HAVE_ODEINT
  const double t_end = steps * step_size;
  runs.converged = converged_run(t_end, converged_tolerance);
  runs.tighter = converged_run(t_end, converged_tolerance / 10);
  const double past_the_return = 1.1 * published_period;
  runs.published = period_from(published_start, past_the_return);
  runs.built_in = period_from(plain_start, past_the_return);
#endif
  return runs;
}

}  // namespace selvorin::accuracy
