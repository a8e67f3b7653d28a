#include "orbit/adaptive_run.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/number_text.hpp"
#include "dynamics/adaptive.hpp"
#include "dynamics/dop853.hpp"
#include "dynamics/variational.hpp"
#include "orbit/energy.hpp"
#include "orbit/impact_message.hpp"
#include "selvorin/impact.hpp"
#include "selvorin/searches.hpp"

namespace orbit {

namespace {

using numeric::ext;
using State = dynamics::Planar;  // x, y [distance units], vx, vy [per time unit]
using Stepper = dynamics::dop853<dynamics::planar_size>;
using System = dynamics::PlanarRates<>;

// The time of trace row k, k D rounded to double [time units].
double row_time(std::int64_t k, double every) {
  return numeric::to_double(numeric::product(static_cast<double>(k), every));
}

// The time at the fraction theta of a step from t of size h: t + theta h
// rounded to double [time units].
double time_inside(double t, double h, double theta) {
  double at;
  numeric::store_sum(at, numeric::product(theta, h), t);
  return at;
}

// g = (x - cx) vx + (y - cy) vy, half the rate of the squared distance from
// (cx, cy) [distance units^2 per time unit], in the extended type and
// rounded to double: its sign tells whether the craft comes closer.
double approach_rate(const State& s, double cx, double cy) {
  const ext dx = numeric::sum(s[0], -cx);
  const ext dy = numeric::sum(s[1], -cy);
  return numeric::to_double(dx * s[2] + dy * s[3]);
}

// The searches' rule inside a step. Where the approach rate to the point
// (cx, cy) is below 0 at the step's start and 0 or above at its end, the
// squared distance has a minimum inside: the fraction theta of the step is
// bisected on the sign of the rate of the dense output's state, the bracket
// [lo, hi] starting at [0, 1] with rate(lo) < 0 <= rate(hi) and halved at
// (lo + hi) / 2 rounded to double, 24 times (to 2^-24 of the step, where
// the squared distance is flat far below the report's last digit). Both ends
// go into `thetas`; nothing where there is no such minimum.
void minimum_inside(Stepper& stepper, const System& system,
                    const dynamics::AcceptedStep<State>& step, double cx, double cy,
                    std::vector<double>& thetas) {
  if (!(approach_rate(step.x_old, cx, cy) < 0 && approach_rate(step.x_new, cx, cy) >= 0)) return;
  constexpr int halvings = 24;
  double lo = 0, hi = 1;
  for (int k = 0; k < halvings; ++k) {
    const double middle = numeric::to_double(numeric::sum(lo, hi) * 0.5);
    State at;
    stepper.dense_output(system, middle, at);
    (approach_rate(at, cx, cy) < 0 ? lo : hi) = middle;
  }
  thetas.push_back(lo);
  thetas.push_back(hi);
}

// The shortest form of a double that reads back.
std::string shortest(double value) {
  char text[32];
  return std::string(text, common::format_shortest(text, text + sizeof text, value).ptr);
}

matrix as_matrix(double t, const State& s) {
  matrix X{};
  X.M[1] = t;
  X.M[2] = s[0];
  X.M[3] = s[1];
  X.M[4] = s[2];
  X.M[5] = s[3];
  return X;
}

}  // namespace

int run_adaptive(const Options& options, selvorin::ReportWriter& report, CsvWriter& csv) {
  const selvorin::RunNumbers& numbers = options.run;
  const double every = numbers.step;  // between trace rows [time units]
  const std::int64_t rows = numbers.steps;
  const System system;
  Stepper stepper;
  State x = {numbers.start_x, numbers.start_y, numbers.start_vx, numbers.start_vy};

  report.header(numbers, options.system);
  if (options.step_size_column) {
    csv.header_with_step_size();
    csv.row(0, as_matrix(0.0, x), 0.0);
  } else {
    csv.header();
    csv.row(0, as_matrix(0.0, x));
  }
  auto csv_row = [&](std::int64_t step, double t, const State& s, double h) {
    if (options.step_size_column) {
      csv.row(step, as_matrix(t, s), h);
    } else {
      csv.row(step, as_matrix(t, s));
    }
  };

  selvorin::SearchesOver<double> searches;  // times [time units] in place of step numbers
  searches.from_x = numbers.start_x;
  searches.from_y = numbers.start_y;
  const double after = row_time(numbers.return_after, every);  // the return search's start
  std::int64_t next_row = 1;
  double next_row_time = row_time(next_row, every);
  std::vector<double> thetas;  // fractions of the step where a search looks inside it
  double last_h = 0;
  // Impacts where the bodies have a size and the run stops at them: the
  // first step that ends inside a body ends the run, as with RK4.
  const systems::Choice& chosen = options.system;
  const selvorin::Radii radii =
      options.stop_on_impact ? selvorin::Radii{chosen.primary_radius(), chosen.secondary_radius()}
                             : selvorin::Radii{};
  selvorin::Inside hit = selvorin::Inside::none;
  Energy energy(as_matrix(0.0, x));  // the Jacobi constant at the step ends

  const dynamics::AdaptiveOutcome outcome = dynamics::integrate_adaptive(
      stepper, system, x, 0.0, numbers.until, numbers.tolerance,
      [&](const dynamics::AcceptedStep<State>& step) {
        last_h = step.h;
        // The rows inside the step and at its end, from the dense output.
        for (; next_row <= rows && next_row_time <= step.t_new;
             next_row_time = row_time(++next_row, every)) {
          State at = step.x_new;
          if (next_row_time != step.t_new) {
            // theta = (t_row - t_old) / h
            const double theta =
                numeric::to_double(numeric::sum(next_row_time, -step.t_old) / ext(step.h));
            stepper.dense_output(system, theta, at);
          }
          report.trace_row(next_row, at[0], at[1]);
          csv_row(step.number, next_row_time, at, step.h);
        }
        // The searches: their minima inside the step, in time order, then
        // the step's end.
        thetas.clear();
        minimum_inside(stepper, system, step, -mu, 0.0, thetas);
        if (step.t_new > after) {
          minimum_inside(stepper, system, step, numbers.start_x, numbers.start_y, thetas);
        }
        std::sort(thetas.begin(), thetas.end());
        for (const double theta : thetas) {
          State at;
          stepper.dense_output(system, theta, at);
          const double t = time_inside(step.t_old, step.h, theta);
          selvorin::update_searches(searches, t, as_matrix(t, at), after);
        }
        selvorin::update_searches(searches, step.t_new, as_matrix(step.t_new, step.x_new), after);
        energy.at(step.number, as_matrix(step.t_new, step.x_new));
        hit = selvorin::inside(step.x_new[0], step.x_new[1], radii);
        if (hit != selvorin::Inside::none) return false;
        // Nothing more can come out: the failure is told without the rest.
        return report.ok() || (options.csv && csv.ok());
      });

  if (outcome.end == dynamics::AdaptiveEnd::step_too_small) {
    csv_row(outcome.accepted, outcome.t, x, outcome.h);
    const std::string message = "selvorin-orbit: the step fell to " + shortest(outcome.h) +
                                " time units at t = " + shortest(outcome.t) +
                                ", below what the time can resolve; the run stops there, the "
                                "report without its summary\n";
    std::fputs(message.c_str(), stderr);
    return status_step_too_small;
  }
  const bool impact = hit != selvorin::Inside::none;
  const bool secondary = hit == selvorin::Inside::secondary;
  const double days =
      chosen.normalized ? 0 : numeric::to_double(ext(outcome.t) * chosen.system.days_per_time_unit);
  if (impact) {
    // The CSV ends with the state inside the body, the report with the
    // impact's line before its summary.
    csv_row(outcome.accepted, outcome.t, x, last_h);
    report.line(selvorin::report_form::impact_line(chosen, secondary, outcome.accepted, outcome.t,
                                                   days, x[0], x[1]));
  } else if (row_time(rows, every) != numbers.until) {
    csv_row(outcome.accepted, outcome.t, x, last_h);  // the end at T, where it is no row's time
  }
  if (report.ok()) {
    report.summary(searches, 1.0, chosen);  // times as they are: h = 1
    report.line("");
    for (const std::string& text : selvorin::report_form::energy_lines(
             energy.start(), energy.last(), energy.largest(), energy.largest_at())) {
      report.line(text);
    }
  }
  if (!(energy.largest() <= energy.tolerance())) {
    std::fputs(("selvorin-orbit: warning: the Jacobi constant drifts by " +
                shortest(energy.largest()) + " (from " + shortest(energy.start()) +
                " at the start, after step " + std::to_string(energy.largest_at()) +
                "; tolerance " + shortest(energy.tolerance()) + "): the tolerance " +
                shortest(numbers.tolerance) + " is too large for this orbit; try --tol " +
                shortest(numeric::to_double(ext(numbers.tolerance) / ext(100))) + "\n")
                   .c_str(),
               stderr);
  }
  if (!impact) return 0;
  std::fputs(impact_message(chosen, secondary, outcome.accepted, outcome.t, days).c_str(), stderr);
  return status_impact;
}

}  // namespace orbit
