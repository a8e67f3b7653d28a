// Every run the accuracy program shows, made once: the table and the picture
// both read them.
#pragma once

#include <optional>
#include <vector>

#include "accuracy/converged.hpp"
#include "accuracy/trial.hpp"

namespace selvorin::accuracy {

constexpr int halvings = 3;                    // steps h, h/2, h/4, h/8
constexpr double converged_tolerance = 1e-12;  // per step, absolute and relative
constexpr double period_tolerance = 1e-14;     // for the returns to the start

// The return to the start of the converged run from one start.
struct Period {
  double vy = 0;          // the start's y-velocity [distance units per time unit]
  Approach at_tolerance;  // the closest return at period_tolerance
  Approach at_ten_times;  // the same at ten times that tolerance
};

struct Runs {
  std::vector<Trial> trials;  // at the built-in step, then each halving of it
  // The converged runs, where Odeint is built in:
  std::optional<Converged> converged;  // from the built-in start at converged_tolerance
  std::optional<Converged> tighter;    // the same at a tenth of that tolerance
  std::optional<Period> published;     // the return from the published start
  std::optional<Period> built_in;      // the return from the run's start
};

// Makes every run. Sets the mass fractions.
Runs make_runs();

}  // namespace selvorin::accuracy
