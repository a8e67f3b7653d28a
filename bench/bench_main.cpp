// The benchmark binary's main: runs the selected benchmarks with the console
// reporter (--benchmark_format does not apply; --benchmark_out still writes
// JSON or CSV), then prints the ratios between them that a user compares,
// and, over interleaved windows, the x87 step against its plain form and
// the whole run over soft_ext against the x87.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// numerator / denominator of the time per iteration, by benchmark name. A
// ratio whose benchmarks did not run (filtered out, or not built, as the
// Odeint peer without Boost) is left out.
struct Ratio {
  const char* what;
  const char* numerator;
  const char* denominator;
};
constexpr Ratio ratios[] = {
    {"project hardware / Odeint runge_kutta4, one step", "BM_RkStep", "BM_OdeintStep"},
    {"project hardware / Odeint runge_kutta4, whole run", "BM_WholeRun", "BM_OdeintWholeRun"},
    {"soft_ext / hardware long double, whole run", "BM_WholeRunOver<numeric::soft_ext>",
     "BM_WholeRunOver<long double>"},
    {"program rk / plain long double (x87), one step", "BM_RkStep", "BM_PlainStep"},
    {"selvorin-orbit 10^6 steps / 100 built-in runs", "BM_OrbitMillionSteps",
     "BM_HundredBuiltInRuns"},
};

// The console reporter, keeping the real time per iteration [s] of every
// benchmark; with repetitions, the fastest one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours on a terminal only, as the library's own reporter does.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const auto [entry, added] = seconds_per_iteration_.try_emplace(run.benchmark_name(), seconds);
      if (!added && seconds < entry->second) entry->second = seconds;
      if (run.run_name.function_name == "BM_StepWindows") windows_ = run.counters;
      if (run.run_name.function_name == "BM_WholeRunWindows") whole_run_windows_ = run.counters;
    }
  }

  // The counters of BM_StepWindows and of BM_WholeRunWindows, empty when
  // they did not run.
  const benchmark::UserCounters& windows() const { return windows_; }
  const benchmark::UserCounters& whole_run_windows() const { return whole_run_windows_; }

  // Seconds per iteration of the benchmark, 0 when it did not run.
  double seconds(const std::string& name) const {
    const auto found = seconds_per_iteration_.find(name);
    return found == seconds_per_iteration_.end() ? 0.0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_per_iteration_;
  benchmark::UserCounters windows_, whole_run_windows_;
};

// "12.3 ns", "2.9 ms": the time in the unit that suits it.
std::string readable(double seconds) {
  const char* unit = "ns";
  double value = seconds * 1e9;
  if (value >= 1e6) {
    unit = "ms";
    value /= 1e6;
  } else if (value >= 1e3) {
    unit = "us";
    value /= 1e3;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.4g %s", value, unit);
  return text;
}

// The command line with the defaults in front: three repetitions of every
// benchmark, taken in random order, so that a spell of a busy machine (on a
// shared one the x87 figures can jump by half for seconds) does not land on
// one side of a ratio only. The ratios use each benchmark's fastest
// repetition. Flags given on the command line come later and win.
std::vector<char*> with_defaults(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=3";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args{argv[0], repetitions, interleaving};
  args.insert(args.end(), argv + 1, argv + argc);
  args.push_back(nullptr);
  return args;
}

// The figures of interleaved windows (windows.hpp) of forms a and b, under
// a title; times per `unit`, scale of them to a ns.
void print_windows(const benchmark::UserCounters& counters, const char* title, const std::string& a,
                   const std::string& b, const char* unit, double scale) {
  if (counters.empty()) return;
  const auto at = [&](const std::string& name) {
    const auto found = counters.find(name);
    return found == counters.end() ? 0.0 : found->second.value;
  };
  std::printf("\n%s, in interleaved windows:\n", title);
  std::printf("  %-50s %6.2f  (%.1f %s / %.1f %s; windows from %.2f to %.2f)\n",
              "median of the windows", at("median_ratio"), at(a + "_ns") / scale, unit,
              at(b + "_ns") / scale, unit, at("low_ratio"), at("high_ratio"));
  std::printf("  %-50s %6.2f  (%.1f %s / %.1f %s)\n", "fastest round", at("fastest_ratio"),
              at("fastest_" + a + "_ns") / scale, unit, at("fastest_" + b + "_ns") / scale, unit);
  std::printf("  %-50s %5.1f%% / %.1f%%\n", "spread of the windows (interquartile / median)",
              100 * at(a + "_spread"), 100 * at(b + "_spread"));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args = with_defaults(argc, argv);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bool first = true;
  for (const Ratio& ratio : ratios) {
    const double top = reporter.seconds(ratio.numerator);
    const double bottom = reporter.seconds(ratio.denominator);
    if (top <= 0 || bottom <= 0) continue;
    if (first) std::printf("\nRatios of the time per iteration:\n");
    first = false;
    std::printf("  %-50s %6.2f  (%s %s / %s %s)\n", ratio.what, top / bottom, ratio.numerator,
                readable(top).c_str(), ratio.denominator, readable(bottom).c_str());
  }
  print_windows(reporter.windows(), "The x87 step, program rk / plain long double", "program",
                "plain", "ns", 1);
  print_windows(reporter.whole_run_windows(), "The whole run, soft_ext / the x87's long double",
                "soft", "x87", "ms", 1e6);
  return 0;
}
