/*
 * Times two forms of a computation in alternating windows and turns the samples into benchmark
 * counters. Each window yields one mean per form and one ratio, stored at the same index, while
 * the fastest single rounds are carried across windows. The counters are then order statistics of
 * those samples, so at least one window and one round are needed.
 */
#include "windows.hpp"

#include <algorithm>
#include <string>

namespace bench {
namespace {

// The mean time of a window of rounds [s]; fastest keeps the fastest round seen.
double window_seconds(const std::function<double()>& round, int rounds, double& fastest) {
  double total = 0;
  for (int r = 0; r < rounds; ++r) {
    const double seconds = round();
    fastest = std::min(fastest, seconds);
    total += seconds;
  }
  return total / rounds;
}

// The value below which a share q of the values lie, interpolated between
// the nearest two.
double quantile(std::vector<double> values, double q) {
  // Sorts the by-value copy, so the caller's samples stay in window order. With 30 values and q =
  // 0.25, at is 7.25: a quarter of the way from values[7] to values[8].
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  // At q = 1, or with a single value, there is no upper neighbour to read.
  if (below + 1 >= values.size()) return values.back();
  return values[below] + (at - static_cast<double>(below)) * (values[below + 1] - values[below]);
}
double median(const std::vector<double>& values) { return quantile(values, 0.5); }

// How far the windows' times spread: their interquartile range over their median.
double spread(const std::vector<double>& values) {
  return (quantile(values, 0.75) - quantile(values, 0.25)) / median(values);
}

}  // namespace

Windows interleaved_windows(const std::function<double()>& round_a,
                            const std::function<double()>& round_b, int windows, int rounds) {
  Windows w;
  for (int k = 0; k < windows; ++k) {
    double a, b;
    // Swapping the order keeps a steady drift in machine speed from always favouring the same
    // form.
    if (k % 2 == 0) {
      a = window_seconds(round_a, rounds, w.fastest_a);
      b = window_seconds(round_b, rounds, w.fastest_b);
    } else {
      b = window_seconds(round_b, rounds, w.fastest_b);
      a = window_seconds(round_a, rounds, w.fastest_a);
    }
    w.a.push_back(a);
    w.b.push_back(b);
    w.ratio.push_back(a / b);
  }
  return w;
}

void set_window_counters(benchmark::State& state, const Windows& w, const char* a, const char* b,
                         double per_round) {
  const std::string A = a, B = b;
  // Seconds per round to ns per unit: with 10,000 steps a round, 0.0005 s becomes 50 ns. Spreads
  // and ratios have no unit and skip this factor.
  const double ns = 1e9 / per_round;
  state.counters[A + "_ns"] = median(w.a) * ns;
  state.counters[B + "_ns"] = median(w.b) * ns;
  state.counters[A + "_spread"] = spread(w.a);
  state.counters[B + "_spread"] = spread(w.b);
  // The median of per-window ratios, which can differ from the quotient of the two medians above.
  state.counters["median_ratio"] = median(w.ratio);
  state.counters["low_ratio"] = *std::min_element(w.ratio.begin(), w.ratio.end());
  state.counters["high_ratio"] = *std::max_element(w.ratio.begin(), w.ratio.end());
  state.counters["fastest_" + A + "_ns"] = w.fastest_a * ns;
  state.counters["fastest_" + B + "_ns"] = w.fastest_b * ns;
  state.counters["fastest_ratio"] = w.fastest_a / w.fastest_b;
}

}  // namespace bench
