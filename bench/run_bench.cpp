// Speed of the stepper: one Runge-Kutta step, and the whole built-in run of
// 10,000 steps with both searches (no report, no console), in the run's own
// extended type; and the whole run over soft_ext beside the hardware's long
// double, from the same source as the program, where that is the x87's.
#include <chrono>

#include <benchmark/benchmark.h>

#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"
#include "windows.hpp"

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

// The run's steps and searches, computed in T.
template <class T>
selvorin::Searches whole_run() {
  matrix X{};
  selvorin::set_initial_state(X);
  selvorin::Searches searches;
  for (std::int16_t i = 1; i <= selvorin::steps; ++i) {
    rk<T>(selvorin::state_slots, X, selvorin::step_size, 1);
    selvorin::update_searches<T>(searches, i, X);
  }
  return searches;
}

template <class T>
void BM_WholeRunOver(benchmark::State& state) {
  selvorin::set_mass_fractions();
  for (auto _ : state) {
    selvorin::Searches searches = whole_run<T>();
    benchmark::DoNotOptimize(searches);
  }
  state.SetItemsProcessed(state.iterations() * selvorin::steps);
}

void BM_WholeRun(benchmark::State& state) { BM_WholeRunOver<numeric::ext>(state); }
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMicrosecond);

BENCHMARK_TEMPLATE(BM_WholeRunOver, numeric::soft_ext)->Unit(benchmark::kMicrosecond);
#if SELVORIN_HAVE_X87
BENCHMARK_TEMPLATE(BM_WholeRunOver, long double)->Unit(benchmark::kMicrosecond);

// The time of one whole run in T [s].
template <class T>
double whole_run_seconds() {
  const auto start = std::chrono::steady_clock::now();
  selvorin::Searches searches = whole_run<T>();
  benchmark::DoNotOptimize(searches);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// BM_WholeRunOver's two types in interleaved windows (windows.hpp) of 10
// whole runs, 30 of each: the counters per whole run in ns, soft_ext as
// "soft", the x87 as "x87".
void BM_WholeRunWindows(benchmark::State& state) {
  selvorin::set_mass_fractions();
  for (auto _ : state) {
    const bench::Windows w = bench::interleaved_windows(whole_run_seconds<numeric::soft_ext>,
                                                        whole_run_seconds<long double>, 30, 10);
    bench::set_window_counters(state, w, "soft", "x87", 1);
  }
}
BENCHMARK(BM_WholeRunWindows)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
