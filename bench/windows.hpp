// Two forms of one computation timed the way a shared machine lets them be
// compared: its speed moves in spells of a second or more, so a single
// timing shows whichever spell it fell in. Each form is timed over rounds
// (one whole computation), in windows of rounds that alternate between the
// two inside one process (each form first in every other window), and the
// ratio of the forms is taken window by window: its median over the windows
// is the figure to go by, beside the ratio of the fastest rounds.
#pragma once

#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

struct Windows {
  std::vector<double> a, b;             // per window, the mean time of a round of each form [s]
  std::vector<double> ratio;            // per window, a / b
  double fastest_a = 1, fastest_b = 1;  // the fastest round of each [s]
};

// `windows` windows of each form, `rounds` rounds to a window; a round
// hands back its own time [s].
Windows interleaved_windows(const std::function<double()>& round_a,
                            const std::function<double()>& round_b, int windows, int rounds);

// The counters, times per `per_round` units of a round (steps) in ns: A_ns
// and B_ns the medians over the windows (A_spread and B_spread how far their
// windows spread: interquartile range over median), median_ratio the median
// of the windows' ratios (low_ratio and high_ratio their least and
// greatest), fastest_A_ns, fastest_B_ns and fastest_ratio the fastest rounds.
void set_window_counters(benchmark::State& state, const Windows& w, const char* a, const char* b,
                         double per_round);

}  // namespace bench
