// The report's form, for the run that writes it and the picture that reads it
// back: the title and header lines, the trace row, and each summary line as
// text before a number, the number and text after it. A changed line is one
// edit here.
//
// A run with numbers of its own (another mass fraction, start, step, length
// or trace interval) says so in a run line after the title, and its header
// and summary state its own step and interval; the built-in run's report has
// no run line and keeps every byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "selvorin/constants.hpp"
#include "systems/choice.hpp"

namespace selvorin {

// The run's stepper: the classical fourth-order Runge-Kutta of fixed step
// (the built-in), or the adaptive eighth-order Dormand-Prince, whose trace
// rows come at fixed times from its dense output.
enum class Method { rk4, dop853 };

// The numbers a run is made of. With Method::dop853 the report's steps are
// the trace's: `step` is the time between rows, `steps` the number of rows
// (every one a row, `every` 1), `return_after` counts rows too, and the
// method's own steps are its tolerance's.
struct RunNumbers {
  double mu = earth_moon_mu;             // the Moon's mass fraction; the Earth at (-mu, 0)
  double start_x = selvorin::start_x;    // start [distance units], at t = 0
  double start_y = selvorin::start_y;    // [distance units]
  double start_vx = selvorin::start_vx;  // [distance units per time unit]
  double start_vy = selvorin::start_vy;  // [distance units per time unit]
  double step = step_size;               // h [time units]
  std::int64_t steps = selvorin::steps;  // steps of the run
  std::int64_t every = trace_interval;   // a trace row every `every` steps
  std::int64_t return_after = selvorin::return_after;  // the return search's first step - 1
  Method method = Method::rk4;
  double tolerance = 1e-12;  // DOP853's, relative and absolute
  double until = 10;         // DOP853's end [time units]

  bool operator==(const RunNumbers&) const = default;
};

namespace report_form {

constexpr std::string_view title = " **** Selvorin ****";

// The header's lines without their line ends, with the run line where
// `with_run_line` (by default where the numbers are not the built-in ones).
std::vector<std::string> header_lines(const RunNumbers& run);
std::vector<std::string> header_lines(const RunNumbers& run, bool with_run_line);

// The run line's start, by which a reader knows it.
constexpr std::string_view run_line_start = "mass fraction mu = ";

// The run line with a capital name in place of each number ("mass fraction
// mu = MU, ..."), for a message that says what a run line looks like.
std::string run_line_pattern();

// The run line: the mass fraction, the start, the length and the return
// search, each number in the shortest form that reads back.
std::string run_line(const RunNumbers& run);

// The run line's tail of a DOP853 run, before its tolerance and its end:
// ", method dop853, tolerance TOL, until t = T".
constexpr std::string_view method_before = ", method dop853, tolerance ";
constexpr std::string_view until_before = ", until t = ";

// Reads a run line into the mass fraction, the start, the step count and the
// return search of `run`, and the method with its tolerance and end; false
// when it is not one (the step and the interval are the header's).
bool parse_run_line(std::string_view line, RunNumbers& run);

// The step line around its step h, "step value = H time units".
constexpr std::string_view step_before = "step value = ";
constexpr std::string_view step_after = " time units";

// Reads a step line's step into `step`; false when it is not one.
bool parse_step_line(std::string_view line, double& step);

// The interval line's start, before its count K and the step:
// "values printed out every K H time units =".
constexpr std::string_view interval_before = "values printed out every ";

// The interval line's count K: the word "ten" for 10, else its digits.
std::string interval_count(std::int64_t every);

// Reads an interval line's count K into `every`; false when it is not one.
bool parse_interval_count(std::string_view count, std::int64_t& every);

// "%5d   %15.5f   %15.5f" of the step number and the position.
std::string trace_row(std::int64_t step, double x, double y);

// The numbers of the summary, in its order.
enum class Figure {
  none,              // a line of text only
  perigee_time,      // normalized time [time units]
  perigee_days,      // [days]
  perigee_distance,  // [distance units]
  perigee_miles,     // [miles]
  surface_miles,     // perigee distance above the Earth's surface [miles]
  return_time,
  return_days,
  return_distance,
  return_miles,
};
constexpr int figure_count = 10;  // with none

// A line of the summary: `before`, the number as "%15.5f", `after`.
struct SummaryLine {
  std::string_view before;
  Figure figure;
  std::string_view after;
};

constexpr SummaryLine summary_lines[] = {
    {"Closest approach to Earth (perigee):", Figure::none, ""},
    {"===========================", Figure::none, ""},
    {"normalized time (1 time unit = 4.35 days) : ", Figure::perigee_time, ""},
    {"real time : ", Figure::perigee_days, " days"},
    {"Distance to center of Earth at perigee:", Figure::none, ""},
    {"---------------------------------------", Figure::none, ""},
    {"normalized distance (1 distance unit = 238,000 miles) : ", Figure::perigee_distance, ""},
    {"real distance : ", Figure::perigee_miles, " miles"},
    {"Distance to surface of Earth (R=4000 miles) at perigee:", Figure::none, ""},
    {"-------------------------------------------------------", Figure::none, ""},
    {"real distance : ", Figure::surface_miles, " miles"},
    {"", Figure::none, ""},
    {"", Figure::none, ""},
    {"", Figure::none, ""},
    {"Closest approach to original position:", Figure::none, ""},
    {"======================================", Figure::none, ""},
    {"normalized time (1 time unit = 4.35 days) : ", Figure::return_time, ""},
    {"real time : ", Figure::return_days, " days"},
    {"Distance to original position at this time:", Figure::none, ""},
    {"-------------------------------------------", Figure::none, ""},
    {"normalized distance (1 distance unit = 238,000 miles) : ", Figure::return_distance, ""},
    {"real distance : ", Figure::return_miles, " miles"},
};

// The summary's text with "\n" line ends, from its numbers indexed by Figure.
std::string summary_text(const double (&figures)[figure_count]);

// A run in another system than the built-in pair says so in a system line
// before its run line: the bodies' names, the units and the radii, so that a
// reader draws it from the file alone. The built-in pair's report (its mass
// fraction changed or not) has none.
constexpr std::string_view system_line_start = "system ";

// "system sun-jupiter: Sun and Jupiter, 1 distance unit = 778479000 km,
// 1 time unit = 689.5529557355717 days, radii 695700 and 69911 km"; for a
// pair of its own "system: primary and secondary, normalized units, radii
// R1 and R2 distance units" (or ", no radii"). Each number in the shortest
// form that reads back.
std::string system_line(const systems::Choice& choice);

// Reads a system line into `choice` (its mu is left as it was); false when
// it is not one.
bool parse_system_line(std::string_view line, systems::Choice& choice);

// The header's lines for a run in the system `choice`: those of
// header_lines(run) for the built-in pair; else the system line, the run
// line, and the interval in the system's days (none in normalized units).
std::vector<std::string> header_lines(const RunNumbers& run, const systems::Choice& choice);

// A summary line with its texts as a system's names and units make them.
struct OwnedSummaryLine {
  std::string before;
  Figure figure;
  std::string after;
};

// The summary's lines for the system: summary_lines for the built-in pair;
// the bodies' names and the system's units for another; in normalized units
// only the lines in those units, each number where the built-in report has it.
std::vector<OwnedSummaryLine> summary_lines_for(const systems::Choice& choice);

// The return search's block title, and its only line where the run ended
// before the search looked at a step.
constexpr std::string_view return_title = "Closest approach to original position:";
constexpr std::string_view no_return = "none: the run ended before the return search's first step";

// The summary's text for the system, with "\n" line ends.
std::string summary_text(const double (&figures)[figure_count], const systems::Choice& choice);

// Where a run ended inside a body, the line after the trace rows that says so:
// "impact on Moon at step 1234, t = 1.23400 time units (5.36790 days),
// (x, y) = (0.98000, 0.00100)" (without days in normalized units); the time
// and the position as "%.5f".
constexpr std::string_view impact_line_start = "impact on ";
std::string impact_line(const systems::Choice& choice, bool on_secondary, std::int64_t step,
                        double time, double days, double x, double y);

// The Jacobi constant's lines after the summary of a run other than the
// built-in one: at the start, at the end and its largest drift from the
// start over the steps, each in the shortest form that reads back.
constexpr std::string_view energy_title = "Jacobi constant over the run:";
std::vector<std::string> energy_lines(double at_start, double at_end, double largest_drift,
                                      std::int64_t drift_step);

}  // namespace report_form

}  // namespace selvorin
