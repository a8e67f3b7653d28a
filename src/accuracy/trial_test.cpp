// The fixed-step trials: the order of the stepper seen through the Jacobi
// constant, and the bookkeeping of a trial against the independent reference
// of the run.
#include "accuracy/trial.hpp"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/passes.hpp"
#include "plot/report_reader.hpp"
#include "selvorin/constants.hpp"
#include "testing/reference_data.hpp"

namespace {

using selvorin::accuracy::run_trial;
using selvorin::accuracy::Trial;

// Over the first time unit (from the start at x = 1.2 to just before the
// first pass by the Earth at t = 1.46) the path is smooth and the drift stays
// far above rounding (6.6e-9 at the finest step here, against 1e-16 per
// evaluation of C). A fourth-order method cuts it 2^4 = 16 times per halving;
// on this stretch the next term adds to it, so the ratio stays above 16 as
// it falls towards it. A second-order update gives about 4, a third-order one
// about 8.
TEST(Trial, JacobiDriftFallsSixteenfoldPerHalving) {
  const double span = 1.0;                // time units
  const int counts[] = {10, 20, 40, 80};  // steps over the span
  long double drift[4];
  for (int k = 0; k < 4; ++k) drift[k] = run_trial(span / counts[k], counts[k]).drift;
  for (int k = 1; k < 4; ++k) {
    EXPECT_GE(drift[k - 1] / drift[k], 16.0L) << counts[k - 1] << " to " << counts[k] << " steps";
  }
  EXPECT_GT(drift[3], 1e-12L);  // the finest drift is truncation, not rounding
}

// At the built-in step and count a trial finds exactly what the report
// prints: the same steps, the same searches, the same end.
TEST(Trial, BuiltInStepFindsWhatTheReportPrints) {
  // The independent reference of the run: the searches and the last trace row.
  const std::map<std::string, double> searches = reference::read_searches();
  ASSERT_EQ(searches.size(), 4U) << "reference searches missing";
  const std::vector<std::vector<double>> rows = reference::read_table("trajectory.csv");
  ASSERT_FALSE(rows.empty()) << "reference trajectory missing";
  const std::vector<double>& fields = rows.back();  // i, t, x, y, vx, vy
  ASSERT_EQ(fields.size(), 6U) << "reference trajectory malformed";
  ASSERT_EQ(fields[0], 10000.0);

  const Trial trial = run_trial(0.001, 10000);
  EXPECT_EQ(trial.perigee_step, searches.at("mintime"));
  EXPECT_EQ(trial.perigee.distance, searches.at("minmag"));
  EXPECT_EQ(trial.return_step, searches.at("minclos"));
  EXPECT_EQ(trial.closest_return.distance, searches.at("closmag"));
  EXPECT_EQ(trial.x, fields[2]);
  EXPECT_EQ(trial.y, fields[3]);
  // The report's perigee is one of the passes by the Earth, the deepest.
  ASSERT_FALSE(trial.passes.empty());
  for (const auto& pass : trial.passes) EXPECT_GE(pass.distance, trial.perigee.distance);
}

// The day of each pass as the accuracy tool's picture shows it, from its own
// run at the report's step sampled at the report's interval, against the day
// the orbit picture finds in the report's rows (rounded to 5 decimals): the
// same digits.
TEST(Trial, PassDaysAsTheOrbitPictureFindsThemInTheReport) {
  const plot::ParsedReport report = plot::read_report(SELVORIN_TESTDATA "/reference/selvorin.txt");
  const std::vector<plot::Pass> rows = plot::passes_by(report.trace, -selvorin::earth_moon_mu, 0);
  ASSERT_EQ(rows.size(), 3U);
  const auto day = [](double time) {  // [time units] to the pictures' "%.2f" [days]
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", time * selvorin::days_per_time_unit);
    return std::string(text);
  };
  const Trial t = run_trial(selvorin::step_size, selvorin::steps);
  ASSERT_EQ(t.pass_times.size(), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(day(t.pass_times[k]), day(rows[k].step / selvorin::steps_per_time_unit))
        << "pass " << k + 1;
  }
}

}  // namespace
