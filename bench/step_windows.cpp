// The program's x87 step beside its plain form (plain_step.hpp), in the way a
// shared machine lets them be compared: on one, the x87 step's speed moves
// in spells of a second or more, so a single timing shows whichever spell it
// fell in. Both are timed over whole runs of steps ("rounds"), in windows of
// rounds that alternate between the two inside one process, and the ratio
// program / plain is taken window by window: its median over the windows is
// the figure to go by, beside the ratio of the fastest rounds.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "plain_step.hpp"
#include "selvorin/run.hpp"

#if SELVORIN_HAVE_X87
namespace {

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

// The time of one round, the run's steps from the built-in start, per step [s].
double round_seconds(void (*step)(matrix&)) {
  matrix X{};
  selvorin::set_initial_state(X);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= selvorin::steps; ++i) {
    step(X);
    benchmark::DoNotOptimize(X);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / selvorin::steps;
}

// A window of rounds of one form: the mean time per step [s]; fastest keeps
// the fastest round seen.
double window_seconds(void (*step)(matrix&), double& fastest) {
  double total = 0;
  for (int r = 0; r < rounds; ++r) {
    const double seconds = round_seconds(step);
    fastest = std::min(fastest, seconds);
    total += seconds;
  }
  return total / rounds;
}

// The value below which a share q of the values lie, interpolated between
// the nearest two.
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  if (below + 1 >= values.size()) return values.back();
  return values[below] + (at - static_cast<double>(below)) * (values[below + 1] - values[below]);
}
double median(const std::vector<double>& values) { return quantile(values, 0.5); }

// How far the windows' times spread: their interquartile range over their median.
double spread(const std::vector<double>& values) {
  return (quantile(values, 0.75) - quantile(values, 0.25)) / median(values);
}

// Counters, per step in ns: program_ns and plain_ns the medians over the
// windows (*_spread how far their windows spread), median_ratio the median of
// the windows' ratios (low_ratio and high_ratio their least and greatest),
// fastest_* the fastest rounds.
void BM_StepWindows(benchmark::State& state) {
  selvorin::set_mass_fractions();
  if (!same_bits_over_a_run()) {
    state.SkipWithError("the plain step's bits differ from the program's");
    return;
  }
  std::vector<double> program, plain, ratio;
  double fastest_program = 1, fastest_plain = 1;
  for (auto _ : state) {
    for (int w = 0; w < windows; ++w) {
      // Each form goes first in every other window.
      double a, b;
      if (w % 2 == 0) {
        a = window_seconds(program_step, fastest_program);
        b = window_seconds(plain_step, fastest_plain);
      } else {
        b = window_seconds(plain_step, fastest_plain);
        a = window_seconds(program_step, fastest_program);
      }
      program.push_back(a);
      plain.push_back(b);
      ratio.push_back(a / b);
    }
  }
  state.counters["program_ns"] = median(program) * 1e9;
  state.counters["plain_ns"] = median(plain) * 1e9;
  state.counters["program_spread"] = spread(program);
  state.counters["plain_spread"] = spread(plain);
  state.counters["median_ratio"] = median(ratio);
  state.counters["low_ratio"] = *std::min_element(ratio.begin(), ratio.end());
  state.counters["high_ratio"] = *std::max_element(ratio.begin(), ratio.end());
  state.counters["fastest_program_ns"] = fastest_program * 1e9;
  state.counters["fastest_plain_ns"] = fastest_plain * 1e9;
  state.counters["fastest_ratio"] = fastest_program / fastest_plain;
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
