// selvorin-orbit's run of 10^6 steps (its report to /dev/null, with one
// trace row, so that the steps are what is timed) beside 100 of the built-in
// run's steps and searches: a step of selvorin-orbit costs what the
// program's step costs.
#include <benchmark/benchmark.h>

#include "orbit/orbit.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace {

constexpr int built_in_runs = 100;  // of 10,000 steps each
constexpr std::int64_t orbit_steps = 1000000;

void BM_OrbitMillionSteps(benchmark::State& state) {
  orbit::Options options;
  options.run.steps = orbit_steps;
  options.run.every = orbit_steps;
  options.report = "/dev/null";
  for (auto _ : state) {
    if (orbit::run(options) != 0) state.SkipWithError("the run failed");
  }
  state.SetItemsProcessed(state.iterations() * orbit_steps);
}
BENCHMARK(BM_OrbitMillionSteps)->Unit(benchmark::kMillisecond);

void BM_HundredBuiltInRuns(benchmark::State& state) {
  selvorin::set_mass_fractions();
  for (auto _ : state) {
    for (int run = 0; run < built_in_runs; ++run) {
      matrix X{};
      selvorin::set_initial_state(X);
      selvorin::Searches searches;
      for (std::int16_t i = 1; i <= selvorin::steps; ++i) {
        rk(selvorin::state_slots, X, selvorin::step_size, 1);
        selvorin::update_searches(searches, i, X);
      }
      benchmark::DoNotOptimize(searches);
    }
  }
  state.SetItemsProcessed(state.iterations() * built_in_runs * selvorin::steps);
}
BENCHMARK(BM_HundredBuiltInRuns)->Unit(benchmark::kMillisecond);

}  // namespace
