// The program's x87 step beside its plain form (plain_step.hpp), in the way a
// shared machine lets them be compared: on one, the x87 step's speed moves
// in spells of a second or more, so both are timed in interleaved windows
// (windows.hpp), a round being a whole run of steps.
#include <chrono>
#include <cstring>

#include <benchmark/benchmark.h>

#include "plain_step.hpp"
#include "selvorin/run.hpp"
#include "windows.hpp"

#if SELVORIN_HAVE_X87
namespace {

using bench::interleaved_windows;
using bench::set_window_counters;
using bench::Windows;

constexpr int windows = 30;  // per form
constexpr int rounds = 50;   // per window

void program_step(matrix& X) { rk<long double>(selvorin::state_slots, X, selvorin::step_size, 1); }
void plain_step(matrix& X) { bench::plain_step(X, selvorin::step_size); }

// Whether the plain step gives the program's state, slots 1 to 5 to the bit,
// after every step of a whole run.
bool same_bits_over_a_run() {
  matrix program{}, plain{};
  selvorin::set_initial_state(program);
  selvorin::set_initial_state(plain);
  for (int i = 1; i <= selvorin::steps; ++i) {
    program_step(program);
    plain_step(plain);
    if (std::memcmp(&program.M[1], &plain.M[1], 5 * sizeof(double)) != 0) return false;
  }
  return true;
}

// The time of one round, the run's steps from the built-in start [s].
double round_seconds(void (*step)(matrix&)) {
  matrix X{};
  selvorin::set_initial_state(X);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= selvorin::steps; ++i) {
    step(X);
    benchmark::DoNotOptimize(X);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Counters, per step in ns (see set_window_counters): the program's step as
// "program", the plain one as "plain".
void BM_StepWindows(benchmark::State& state) {
  selvorin::set_mass_fractions();
  if (!same_bits_over_a_run()) {
    state.SkipWithError("the plain step's bits differ from the program's");
    return;
  }
  for (auto _ : state) {
    const Windows w =
        interleaved_windows([] { return round_seconds(program_step); },
                            [] { return round_seconds(plain_step); }, windows, rounds);
    set_window_counters(state, w, "program", "plain", selvorin::steps);
  }
}
BENCHMARK(BM_StepWindows)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// One plain step, as BM_RkStep times the program's; left out where the
// program computes in soft_ext, which BM_RkStep then times.
void BM_PlainStep(benchmark::State& state) {
  selvorin::set_mass_fractions();
  matrix X{};
  selvorin::set_initial_state(X);
  for (auto _ : state) {
    plain_step(X);
    benchmark::DoNotOptimize(X);
    if (X.M[1] > 9.0) selvorin::set_initial_state(X);  // stay on the built-in orbit
  }
  state.SetItemsProcessed(state.iterations());
}
[[maybe_unused]] const benchmark::internal::Benchmark* const plain_step_benchmark =
    numeric::soft_ext_forced ? nullptr : benchmark::RegisterBenchmark("BM_PlainStep", BM_PlainStep);

}  // namespace
#endif
