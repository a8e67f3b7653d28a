/*
 * Turns finished runs into Markdown text on the caller's stream; it steps no orbit of its own.
 * print_accuracy flattens each trial into a Row, adds the converged run as one more row if there
 * is one, and passes that one vector to the table printers. They recognise the finest and
 * converged rows by address, so the vector must not grow or be copied once those are taken. The
 * trials must come in order of halving step, as make_runs leaves them, because the last is taken
 * as the finest and neighbours are compared to estimate the error.
 */
#include "accuracy/table.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "accuracy/published_orbit.hpp"
#include "accuracy/trial.hpp"
#include "accuracy/units.hpp"
#include "selvorin/constants.hpp"
#include "selvorin/run.hpp"

namespace selvorin::accuracy {

namespace {

// One line of the tables: a fixed-step trial or the converged reference.
struct Row {
  // Text rather than numbers, so that the converged row can say "converged" and "adaptive" where a
  // trial has its step and count.
  std::string step;   // the step, or how the reference was made
  std::string steps;  // how many
  long double drift = 0;
  double x = 0, y = 0;
  Approach perigee, closest_return;
  std::vector<Approach> passes;
};

// Meant for one short number: snprintf cuts whatever passes 47 characters.
std::string format(const char* pattern, double value) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}
// Compares final positions only; the velocities at the end play no part.
double apart(const Row& a, const Row& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The initialiser is positional, so its order must follow Row's fields.
Row row_of(const Trial& trial) {
  return {format("%g", trial.step),
          std::to_string(trial.steps),
          trial.drift,
          trial.x,
          trial.y,
          trial.perigee,
          trial.closest_return,
          trial.passes};
}

// The fixed-step rows, then the converged one if there is one.
void print_main_table(std::FILE* out, const std::vector<Row>& rows, const Row& finest,
                      const Row* converged) {
  std::fprintf(out,
               "| step | steps | largest drift of C | final x | final y | end vs finest run |");
  if (converged != nullptr) std::fprintf(out, " end vs converged |");
  // The %s adds one alignment cell exactly when the extra heading was printed: 11 cells would not
  // match 10 headings, nor 10 match 11.
  std::fprintf(out,
               " perigee: day | perigee: miles | closest return: day | closest return: miles |\n"
               "|---|---:|---:|---:|---:|---:|%s---:|---:|---:|---:|\n",
               converged != nullptr ? "---:|" : "");
  for (const Row& row : rows) {
    // Identity, not equality: a different run that happened to end at the same point would still
    // show 0.0e+00, and only the finest row itself shows a dash.
    const std::string vs_finest = &row == &finest ? "-" : format("%.1e", apart(row, finest));
    std::fprintf(out, "| %s | %s | %.2Le | %.5f | %.5f | %s |", row.step.c_str(), row.steps.c_str(),
                 row.drift, row.x, row.y, vs_finest.c_str());
    if (converged != nullptr) {
      const std::string vs_converged =
          &row == converged ? "-" : format("%.1e", apart(row, *converged));
      std::fprintf(out, " %s |", vs_converged.c_str());
    }
    std::fprintf(out, " %.5f | %.2f | %.5f | %.2f |\n", days(row.perigee.t),
                 miles(row.perigee.distance), days(row.closest_return.t),
                 miles(row.closest_return.distance));
  }
}

// How fast the fixed-step ends close in on each other, and what that makes
// of the finest run's own error.
void print_convergence(std::FILE* out, const std::vector<Row>& trials) {
  std::vector<double> gaps;  // between the ends of successive runs
  // Written as k + 1 < size because size() - 1 would wrap round for an empty vector.
  for (std::size_t k = 0; k + 1 < trials.size(); ++k)
    gaps.push_back(apart(trials[k], trials[k + 1]));
  std::fprintf(out, "\nThe ends of successive runs differ by");
  for (const double gap : gaps) std::fprintf(out, " %.1e", gap);
  // Needs two gaps, so at least three trials; halvings = 3 gives four trials and three gaps. If
  // each halving divides the error by r, the last two errors are r e and e, their gap is (r - 1)
  // e, and so e = gap / (r - 1). With gaps 1.6e-6 and 1e-7, r is 16 and the finest error about
  // 1e-7 / 15 = 7e-9.
  const double ratio = gaps[gaps.size() - 2] / gaps.back();
  std::fprintf(out,
               " (distance units; 1 = 238,000 miles): %.0fx less per halving of the step at "
               "the last, so the finest run's own error is about %.1e / %.0f = %.0e.\n",
               ratio, gaps.back(), ratio - 1, gaps.back() / (ratio - 1));
}

void print_passes(std::FILE* out, const std::vector<Row>& rows, const Row* converged) {
  std::size_t columns = 0;
  // The run with the most passes sets the width; rows with fewer are filled up with empty cells.
  for (const Row& row : rows) columns = std::max(columns, row.passes.size());
  std::fprintf(out,
               "\nEvery pass by the Earth: miles from its centre at the closest point, and the "
               "day; * marks the perigee of the run.\n\n| step |");
  for (std::size_t k = 1; k <= columns; ++k) std::fprintf(out, " pass %zu |", k);
  std::fprintf(out, "\n|---|");
  for (std::size_t k = 1; k <= columns; ++k) std::fprintf(out, "---:|");
  std::fprintf(out, "\n");
  for (const Row& row : rows) {
    std::fprintf(out, "| %s |", row.step.c_str());
    for (std::size_t k = 0; k < columns; ++k) {
      if (k >= row.passes.size()) {
        std::fprintf(out, " |");
        continue;
      }
      const Approach& pass = row.passes[k];
      // Exact comparison works for a trial because run_trial forms both times as step number times
      // step. A perigee that is not among the passes leaves the row without a star.
      const bool deepest = pass.t == row.perigee.t && pass.distance == row.perigee.distance;
      std::fprintf(out, " %s%.2f (day %.3f) |", deepest ? "*" : "", miles(pass.distance),
                   days(pass.t));
    }
    std::fprintf(out, "\n");
  }
  // The empty case must leave here, since minmax_element would return end iterators, which may not
  // be dereferenced.
  if (converged == nullptr || converged->passes.empty()) return;
  // The comparison is reversed, so the "minimum" is the largest distance: shallowest comes first
  // and the difference below is never negative.
  const auto [shallowest, deepest] = std::minmax_element(
      converged->passes.begin(), converged->passes.end(),
      [](const Approach& a, const Approach& b) { return a.distance > b.distance; });
  std::fprintf(out, "\nThe converged run's passes differ in depth by %.1e miles.\n",
               miles(shallowest->distance - deepest->distance));
}

// The converged runs' returns to the start, from the published start and the
// run's, beside the published period.
void print_period(std::FILE* out, const Period& published, const Period& built_in) {
  // The start and period are typed out in this text, apart from published_vy and published_period;
  // a change to either constant has to be made here too.
  std::fprintf(out,
               "\nThe period: with vy = -1.04935750983031990726 the start is the periodic orbit of "
               "Shampine and Gordon (1975), T = 6.19216933131963970674 time units (%.5f days); "
               "the run's vy is that rounded to eight decimals. The converged run from each start "
               "at tolerance %g, the closest return to the start on the continuous path:\n\n"
               "| start vy | return at [time units] | return - T [time units] | distance there "
               "[miles] | change at tolerance %g: time, miles |\n|---|---:|---:|---:|---:|\n",
               days(published_period), period_tolerance, 10 * period_tolerance);
  const struct {
    const char* name;
    const Period& period;
  } starts[] = {{"-1.04935750983031990726 (published)", published},
                {"-1.04935751 (the run's)", built_in}};
  // Time and distance changes compare the same return at the two tolerances, showing how many
  // digits of it depend on the tolerance.
  for (const auto& [name, period] : starts) {
    const Approach& back = period.at_tolerance;
    std::fprintf(out, "| %s | %.13f | %.1e | %.1e | %.0e, %.0e |\n", name, back.t,
                 back.t - published_period, miles(back.distance),
                 std::fabs(period.at_ten_times.t - back.t),
                 std::fabs(miles(period.at_ten_times.distance - back.distance)));
  }
}

}  // namespace

void print_accuracy(std::FILE* out, const Runs& runs) {
  std::vector<Row> rows;
  for (const Trial& trial : runs.trials) rows.push_back(row_of(trial));
  // Copied before the converged row joins, so the convergence estimate sees fixed steps only, and
  // its size still locates the finest row afterwards.
  const std::vector<Row> trials = rows;
  const double t_end = steps * step_size;
  matrix start{};
  // The same preparation, in the same order, as in run_trial, so the C printed is the value the
  // trials' drifts are measured from.
  set_mass_fractions();
  set_initial_state(start);
  std::fprintf(out,
               "The built-in start over %g time units (%g days), stepped with the project's rk at "
               "the built-in step and at 1/2, 1/4, 1/8 of it.\n"
               "Jacobi constant C = x^2 + y^2 + 2 mustar/r1 + 2 mu/r2 - (vx^2 + vy^2), %.10Lf at "
               "the start.\n"
               "Perigee and closest return as the report finds them, among the step points (the "
               "return after the first tenth of the run); days from the start, miles from the "
               "Earth's centre and from the start.\n",
               t_end, days(t_end), jacobi(start));

  const Row* converged = nullptr;
  // Both are required: the tighter run gets no row and serves only to show how far the end moves
  // with the tolerance.
  if (runs.converged && runs.tighter) {
    const Converged& reference = *runs.converged;
    const Converged& tighter = *runs.tighter;
    rows.push_back({"converged", "adaptive", reference.drift, reference.end[0], reference.end[1],
                    reference.perigee, reference.closest_return, reference.passes});
    // Taken after the last push_back, as a later one could reallocate the vector and leave this
    // pointer dangling.
    converged = &rows.back();
    std::fprintf(out,
                 "Converged: an independent run in plain doubles with Boost.Odeint's adaptive "
                 "runge_kutta_dopri5, tolerance %g per step, searched on the continuous path; its "
                 "end moves by %.1e at tolerance %g.\n",
                 converged_tolerance,
                 std::hypot(reference.end[0] - tighter.end[0], reference.end[1] - tighter.end[1]),
                 converged_tolerance / 10);
  }
  std::fprintf(out, "\n");
  // With four trials this is rows[3], the converged row being rows[4]. It has to be the element of
  // rows, not its copy in trials, or the address test would never match.
  print_main_table(out, rows, rows[trials.size() - 1], converged);
  print_convergence(out, trials);
  print_passes(out, rows, converged);
  if (runs.published && runs.built_in) print_period(out, *runs.published, *runs.built_in);
}

}  // namespace selvorin::accuracy
