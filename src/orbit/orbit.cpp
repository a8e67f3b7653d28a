#include "orbit/orbit.hpp"

#include <unistd.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "numeric/fault.hpp"
#include "orbit/adaptive_run.hpp"
#include "orbit/csv.hpp"
#include "orbit/files.hpp"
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
  report.header(numbers);
  csv.header();
  csv.row(0, X);

  selvorin::SearchesOver<int> searches;
  searches.from_x = numbers.start_x;
  searches.from_y = numbers.start_y;
  const int after = static_cast<int>(numbers.return_after);
  Progress progress(numbers.steps);
  std::int64_t until_row = numbers.every;  // steps to the next trace row
  for (std::int64_t i = 1; i <= numbers.steps; ++i) {
    rk(selvorin::state_slots, X, numbers.step, 1);
    selvorin::update_searches(searches, static_cast<int>(i), X, after);
    if (--until_row == 0) {
      until_row = numbers.every;
      report.trace_row(i, X.M[2], X.M[3]);
      csv.row(i, X);
    }
    progress.at(i);
    // Nothing more can come out: the failure is told without the rest.
    if (!report.ok() && (!options.csv || !csv.ok())) break;
  }
  report.summary(searches, numbers.step);
  progress.end();

  return closed(options, files, report, csv, 0);
}

}  // namespace orbit
