// selvorin-orbit's run of 10^6 steps (its report to /dev/null, with one
// trace row, so that the steps are what is timed) beside 100 of the built-in
// run's steps and searches: a step of selvorin-orbit costs what the
// program's step costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "orbit/orbit.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"
#include "windows.hpp"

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

// selvorin-orbit's run of 10^5 steps with a trace row and a CSV row every
// step, the CSV to a file (each number in its shortest form: the cost of the
// text), against the same run without output (one row at its end), and
// against the run with the report's rows and no CSV: the median ratio over
// interleaved windows, beside the fastest rounds'.
constexpr std::int64_t csv_steps = 100000;

enum class Output { none, report_rows, report_rows_and_csv };

double orbit_run_seconds(Output output) {
  static const std::string csv =
      (std::filesystem::temp_directory_path() / "selvorin_bench_orbit.csv").string();
  orbit::Options options;
  options.run.steps = csv_steps;
  options.run.every = output == Output::none ? csv_steps : 1;
  options.report = "/dev/null";
  if (output == Output::report_rows_and_csv) options.csv = csv;
  const auto start = std::chrono::steady_clock::now();
  const int status = orbit::run(options);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (options.csv) std::remove(csv.c_str());
  return status == 0 ? took.count() : 1e9;
}

void BM_OrbitCsvEveryStepWindows(benchmark::State& state) {
  const Output against = static_cast<Output>(state.range(0));
  for (auto _ : state) {
    const bench::Windows w =
        bench::interleaved_windows([] { return orbit_run_seconds(Output::report_rows_and_csv); },
                                   [against] { return orbit_run_seconds(against); }, 20, 3);
    bench::set_window_counters(state, w, "csv", against == Output::none ? "plain" : "rows",
                               static_cast<double>(csv_steps));
  }
}
// Against no output (0), and against the report's rows alone (1).
BENCHMARK(BM_OrbitCsvEveryStepWindows)
    ->Arg(static_cast<int>(Output::none))
    ->Arg(static_cast<int>(Output::report_rows))
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
