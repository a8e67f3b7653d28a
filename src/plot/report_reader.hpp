// Reading a Selvorin report back: the trace of positions and the summary of
// the two closest approaches, from a file with CR LF or LF line ends. A report
// cut short (the run ended in a fault and left only the blocks it had written
// out) is read as far as it goes, with a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "selvorin/constants.hpp"
#include "selvorin/report_form.hpp"

namespace plot {

// Exit statuses of selvorin-plot besides 0.
constexpr int status_usage = 1;         // the command line is wrong
constexpr int status_unreadable = 2;    // the report cannot be read
constexpr int status_not_a_report = 3;  // not a report, or a malformed line
constexpr int status_cannot_write = 4;  // the picture cannot be written
constexpr int status_console = 5;       // standard output cannot be written

// The built-in run's report.
constexpr int report_rows = selvorin::steps / selvorin::trace_interval;  // trace rows
constexpr int steps_per_row = selvorin::trace_interval;  // a trace row every ten steps
using selvorin::steps_per_time_unit;                     // steps of 0.001 time units

// The farthest a trace row may lie from the centre of mass, on either axis,
// and still be drawn [distance units]. A run that ends in an overflow fault
// writes rows up to about 1.4e154 (where the square of the distance
// overflows); the bound leaves the picture's spans, padding and tick steps
// far below the largest double. Rows beyond it are refused, naming the line.
constexpr double largest_coordinate = 1e300;

// The most trace rows a picture is drawn from: a report of more is refused
// at the row past it (its memory, and the picture's, grow with the rows).
constexpr std::int64_t most_rows = 4'000'000;

// One trace row: the position after a step of the run.
struct TracePoint {
  int step;  // step number, 10, 20, ... 10000; its time is step / 1000 [time units]
  double x;  // [distance units], rotating frame, origin at the centre of mass
  double y;  // [distance units]
};

// A number of the summary: its value and its text as the report prints it,
// without the padding of its field.
struct Figure {
  double value = 0;
  std::string text;
};

// The figures of one block of the summary.
struct ApproachFigures {
  Figure time;      // normalized time [time units]
  Figure days;      // real time [days]
  Figure distance;  // normalized distance [distance units]
  Figure miles;     // real distance [miles]
};

// The figures are in the report's system's units: miles and days for the
// built-in pair, its length unit for another, none but the normalized ones
// for a pair of its own.
struct Summary {
  ApproachFigures perigee;         // closest approach to the Earth's centre
  Figure surface_miles;            // perigee distance above the Earth's surface [miles]
  ApproachFigures closest_return;  // closest return to the start, distance to the start
  bool no_return = false;          // the run ended before the return search's first step
};

// Where a run ended inside a body.
struct Impact {
  bool on_secondary = false;  // the smaller body (the Moon), else the larger
  int step = 0;               // the step that ended inside it
  double x = 0;               // [distance units], as the impact line gives it (5 decimals)
  double y = 0;
};

// The Jacobi constant over a run other than the built-in one.
struct Energy {
  double start = 0;          // at t = 0
  double end = 0;            // after the last step
  double largest_drift = 0;  // |C - C(0)| at most, over the steps
};

// A report as read back.
struct ParsedReport {
  // The run's numbers: mass fraction, start, step, length, trace interval
  // and return search; the built-in ones for the built-in run's report.
  selvorin::RunNumbers run;
  systems::Choice system;             // the system line's, the built-in pair without one
  std::optional<Impact> impact;       // where an impact line ends the trace
  std::vector<TracePoint> trace;      // in step order, 1 to run.steps / run.every rows
  std::optional<Summary> summary;     // absent when the report is cut short
  std::optional<Energy> energy;       // where the report gives it
  std::vector<std::string> warnings;  // "NAME:LINE: what", for standard error
};

// A report that cannot be drawn. what() is "NAME:LINE: what" (or "NAME: what"
// when no line is to blame); status() is the exit status it calls for.
class ReportError : public std::runtime_error {
 public:
  ReportError(const std::string& message, int status)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Reads the report held in `text`; `name` names it in messages.
ParsedReport parse_report(std::string_view text, const std::string& name);

// Reads the report file at `path`, line by line: a file that is not a report
// is refused at its first bad line.
ParsedReport read_report(const std::string& path);

// The trace row whose time (its step times `step` [time units]) is nearest
// `time` [time units]; on a tie the earlier row. `trace` must not be empty.
const TracePoint& nearest_row(const std::vector<TracePoint>& trace, double time, double step);

}  // namespace plot
