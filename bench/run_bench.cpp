// Speed of the stepper: one Runge-Kutta step, and the whole built-in run of
// 10,000 steps with both searches (no report, no console).
#include <benchmark/benchmark.h>

#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace {

void BM_RkStep(benchmark::State& state) {
  selvorin::set_mass_fractions();
  matrix X{};
  selvorin::set_initial_state(X);
  for (auto _ : state) {
    rk(selvorin::state_slots, X, selvorin::step_size, 1);
    benchmark::DoNotOptimize(X);
    if (X.M[1] > 9.0) selvorin::set_initial_state(X);  // stay on the built-in orbit
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RkStep);

void BM_WholeRun(benchmark::State& state) {
  selvorin::set_mass_fractions();
  for (auto _ : state) {
    matrix X{};
    selvorin::set_initial_state(X);
    selvorin::Searches searches;
    for (std::int16_t i = 1; i <= selvorin::steps; ++i) {
      rk(selvorin::state_slots, X, selvorin::step_size, 1);
      selvorin::update_searches(searches, i, X);
    }
    benchmark::DoNotOptimize(searches);
  }
  state.SetItemsProcessed(state.iterations() * selvorin::steps);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace
