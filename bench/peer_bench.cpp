// The peer: the same built-in run as a C++ user would write it with
// Boost.Odeint, classical runge_kutta4 on a std::array<double, 4> state, every
// operation in plain doubles. Compiled into the benchmark binary (header-only,
// -O2); the project's stepper comes from its separately built library.
#include <cmath>

#include <benchmark/benchmark.h>
#include <boost/numeric/odeint/stepper/runge_kutta4.hpp>

#include "accuracy/plain_equations.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace {

using selvorin::accuracy::plain_mu;
using selvorin::accuracy::plain_start;
using selvorin::accuracy::PlainEquations;
using selvorin::accuracy::PlainState;

void BM_OdeintStep(benchmark::State& state) {
  boost::numeric::odeint::runge_kutta4<PlainState> stepper;
  PlainState s = plain_start;
  double t = 0;
  for (auto _ : state) {
    stepper.do_step(PlainEquations{}, s, t, selvorin::step_size);
    t += selvorin::step_size;
    benchmark::DoNotOptimize(s);
    if (t > 9.0) {  // stay on the built-in orbit, as the project's one-step benchmark does
      s = plain_start;
      t = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OdeintStep);

// The whole run with the same two searches as the project's, in doubles.
void BM_OdeintWholeRun(benchmark::State& state) {
  boost::numeric::odeint::runge_kutta4<PlainState> stepper;
  for (auto _ : state) {
    PlainState s = plain_start;
    double t = 0;
    double perigee = selvorin::search_start, closest_return = selvorin::search_start;
    int perigee_step = 0, return_step = 0;
    for (int i = 1; i <= selvorin::steps; ++i) {
      stepper.do_step(PlainEquations{}, s, t, selvorin::step_size);
      t += selvorin::step_size;
      const double to_earth = std::sqrt((s[0] + plain_mu) * (s[0] + plain_mu) + s[1] * s[1]);
      if (to_earth < perigee) {
        perigee = to_earth;
        perigee_step = i;
      }
      if (i <= selvorin::return_after) continue;
      const double dx = s[0] - selvorin::start_x, dy = s[1] - selvorin::start_y;
      const double to_start = std::sqrt(dx * dx + dy * dy);
      if (to_start < closest_return) {
        closest_return = to_start;
        return_step = i;
      }
    }
    benchmark::DoNotOptimize(perigee);
    benchmark::DoNotOptimize(perigee_step);
    benchmark::DoNotOptimize(closest_return);
    benchmark::DoNotOptimize(return_step);
  }
  state.SetItemsProcessed(state.iterations() * selvorin::steps);
}
BENCHMARK(BM_OdeintWholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace
