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

}  // namespace report_form

}  // namespace selvorin
