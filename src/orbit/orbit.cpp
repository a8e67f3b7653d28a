#include "orbit/orbit.hpp"

#include <unistd.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "common/number_text.hpp"
#include "dynamics/jacobi.hpp"
#include "numeric/fault.hpp"
#include "numeric/rounding.hpp"
#include "orbit/adaptive_run.hpp"
#include "orbit/csv.hpp"
#include "orbit/energy.hpp"
#include "orbit/files.hpp"
#include "orbit/impact_message.hpp"
#include "selvorin/impact.hpp"
#include "selvorin/report.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace orbit {

namespace {

// A progress line on standard error where it is a terminal, updated in place
// about a hundred times and cleared at the end; nothing otherwise.
class Progress {
 public:
  explicit Progress(std::int64_t steps)
      : steps_(steps), shown_(::isatty(STDERR_FILENO) == 1), stride_(steps / 100 + 1) {
    next_ = shown_ ? stride_ : steps_ + 1;
    // A fault's message then starts a clean line.
    if (shown_) numeric::set_fault_prelude(clear);
  }
  void at(std::int64_t i) {
    if (i < next_) return;
    next_ += stride_;
    std::fprintf(stderr, "\rselvorin-orbit: step %lld of %lld", static_cast<long long>(i),
                 static_cast<long long>(steps_));
  }
  void end() const {
    if (shown_) std::fputs(clear, stderr);
  }

 private:
  static constexpr const char* clear = "\r\033[K";  // back to the start, the line erased
  std::int64_t steps_;
  bool shown_;
  std::int64_t stride_;
  std::int64_t next_;
};

std::string name_of(const std::string& path) {
  return path == standard_output ? std::string("standard output") : path;
}

// A failure of a file: the message, and whether it counts. A closed pipe is
// a reader that wanted no more.
bool failed(const char* what, const std::string& path, int error) {
  if (error == 0 || (error == EPIPE && path == standard_output)) return false;
  std::fprintf(stderr, "selvorin-orbit: cannot write the %s %s: %s\n", what, name_of(path).c_str(),
               std::strerror(error));
  return true;
}

std::string shortest(double value) {
  char text[32];
  return std::string(text, common::format_shortest(text, text + sizeof text, value).ptr);
}

// A step a tenth of h, or a hundredth where even that would leave the drift
// above the tolerance (the method's error falls as h^4).
std::string smaller_step(double h, double drift, double tolerance) {
  double divisor = 10;
  for (double left = drift / 1e4; left > tolerance && divisor < 1e6; left /= 1e4) divisor *= 10;
  return shortest(numeric::to_double(numeric::ext(h) / numeric::ext(divisor)));
}

// Closes the report and the CSV: each file whose text is whole is made the
// file; one that broke is given up, and an older file of its name stays.
// status_cannot_write where a write, a close or the making failed, after
// its message, else `status`.
int closed(const Options& options, RunFiles& files, selvorin::ReportWriter& report, CsvWriter& csv,
           int status) {
  const bool report_whole = report.close();
  const bool csv_whole = !options.csv || csv.close();
  const bool report_failed = !report_whole && failed("report", options.report, report.error());
  const bool csv_failed = options.csv && !csv_whole && failed("CSV", *options.csv, csv.error());
  const bool report_made = files.finish_report(report_whole);
  const bool csv_made = files.finish_csv(csv_whole);
  return report_failed || csv_failed || !report_made || !csv_made ? status_cannot_write : status;
}

}  // namespace

int run(const Options& options) {
  const selvorin::RunNumbers& numbers = options.run;
  numeric::arm_fault_traps();
  // Set, and checked: a caller of this library may hold another mode, or
  // a unit the setting did not reach.
  if (!numeric::rounds_to_nearest()) {
    std::fputs(
        "selvorin-orbit: the arithmetic does not round to nearest; the run would not "
        "give its own numbers\n",
        stderr);
    return status_fault;
  }
#if defined(SIGPIPE)
  // A reader gone from a pipe is a failed write (EPIPE), not the end.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  set_mass_fractions(numbers.mu);

#if defined(_WIN32)
  // The report's CR LF and the CSV's LF as they are, on standard output too.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  RunFiles files;
  if (const int status = files.open(options); status != 0) return status;
  selvorin::ReportWriter report;
  report.attach(files.report_fd());
  CsvWriter csv;
  if (options.csv) csv.attach(files.csv_fd());

  if (numbers.method == selvorin::Method::dop853) {
    return closed(options, files, report, csv, run_adaptive(options, report, csv));
  }

  matrix X{};
  X.M[1] = 0.0;               // t [time units]
  X.M[2] = numbers.start_x;   // x [distance units]
  X.M[3] = numbers.start_y;   // y [distance units]
  X.M[4] = numbers.start_vx;  // vx [distance units per time unit]
  X.M[5] = numbers.start_vy;  // vy [distance units per time unit]
  const systems::Choice& chosen = options.system;
  // The built-in run's report keeps its bytes: no energy lines.
  const bool built_in = numbers == selvorin::RunNumbers() && chosen.is_earth_moon();
  // Impacts where the bodies have a size and the run stops at them.
  const selvorin::Radii radii =
      options.stop_on_impact ? selvorin::Radii{chosen.primary_radius(), chosen.secondary_radius()}
                             : selvorin::Radii{};
  std::optional<Energy> energy;
  if (!built_in) energy.emplace(X);
  report.header(numbers, chosen);
  csv.header();
  csv.row(0, X);

  selvorin::SearchesOver<int> searches;
  searches.from_x = numbers.start_x;
  searches.from_y = numbers.start_y;
  const int after = static_cast<int>(numbers.return_after);
  Progress progress(numbers.steps);
  std::int64_t until_row = numbers.every;  // steps to the next trace row
  selvorin::Inside hit = selvorin::Inside::none;
  std::int64_t hit_step = 0;
  for (std::int64_t i = 1; i <= numbers.steps; ++i) {
    rk(selvorin::state_slots, X, numbers.step, 1);
    selvorin::update_searches(searches, static_cast<int>(i), X, after);
    if (energy) energy->at(i, X);
    hit = selvorin::inside(X.M[2], X.M[3], radii);
    if (--until_row == 0) {
      until_row = numbers.every;
      report.trace_row(i, X.M[2], X.M[3]);
      csv.row(i, X);
    } else if (hit != selvorin::Inside::none) {
      csv.row(i, X);  // the CSV ends with the state inside the body
    }
    progress.at(i);
    // Nothing more can come out: the failure is told without the rest.
    if (!report.ok() && (!options.csv || !csv.ok())) break;
    if (hit != selvorin::Inside::none) {
      hit_step = i;
      break;
    }
  }
  const bool secondary = hit == selvorin::Inside::secondary;
  const double hit_time = numeric::to_double(numeric::ext(static_cast<double>(hit_step)) *
                                             numbers.step);  // s * h [time units]
  const double hit_days = chosen.normalized
                              ? 0
                              : numeric::to_double(numeric::ext(static_cast<double>(hit_step)) *
                                                   numbers.step * chosen.system.days_per_time_unit);
  if (hit != selvorin::Inside::none) {
    report.line(selvorin::report_form::impact_line(chosen, secondary, hit_step, hit_time, hit_days,
                                                   X.M[2], X.M[3]));
  }
  // A report that broke takes no summary: a run stopped by its failed
  // writes may not have found its minima.
  if (report.ok()) report.summary(searches, numbers.step, chosen);
  if (energy && report.ok()) {
    report.line("");
    for (const std::string& text : selvorin::report_form::energy_lines(
             energy->start(), energy->last(), energy->largest(), energy->largest_at())) {
      report.line(text);
    }
  }
  progress.end();

  const int status =
      closed(options, files, report, csv, hit != selvorin::Inside::none ? status_impact : 0);
  if (hit != selvorin::Inside::none) {
    std::fputs(impact_message(chosen, secondary, hit_step, hit_time, hit_days).c_str(), stderr);
  }
  if (energy && !(energy->largest() <= energy->tolerance())) {
    std::fprintf(stderr,
                 "selvorin-orbit: warning: the Jacobi constant drifts by %s (from %s at the "
                 "start, after step %lld; tolerance %s): the step %s is too large for this "
                 "orbit; try --step %s\n",
                 shortest(energy->largest()).c_str(), shortest(energy->start()).c_str(),
                 static_cast<long long>(energy->largest_at()),
                 shortest(energy->tolerance()).c_str(), shortest(numbers.step).c_str(),
                 smaller_step(numbers.step, energy->largest(), energy->tolerance()).c_str());
  }
  return status;
}

}  // namespace orbit
