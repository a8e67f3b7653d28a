#include "orbit/orbit.hpp"

#include <sys/stat.h>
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

// Tries a file of the run as appending would, which empties nothing: 0, or
// why it cannot be written; `made` tells whether the trial made it. A file
// there that is neither a regular file nor a folder (a device, a pipe) is not
// tried: opening it empties nothing, and a pipe's reader would see its end.
int try_writing(const std::string& path, bool& made) {
  made = false;
  struct stat there {};
  const bool exists = ::stat(path.c_str(), &there) == 0;
  if (exists && S_ISDIR(there.st_mode)) return EISDIR;
  if (exists && !S_ISREG(there.st_mode)) return 0;
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return errno != 0 ? errno : EIO;
  std::fclose(file);
  made = !exists;
  return 0;
}

// Both files tried before either is emptied, so that a report that cannot
// be written leaves an older CSV as it was, and the other way round; a file
// the trial made is removed again when the other cannot be written.
bool can_write_both(const Options& options) {
  bool report_made = false;
  bool csv_made = false;
  if (options.report != standard_output) {
    if (const int error = try_writing(options.report, report_made)) {
      std::fprintf(stderr, "selvorin-orbit: cannot create the report %s: %s\n",
                   options.report.c_str(), std::strerror(error));
      return false;
    }
  }
  if (options.csv && *options.csv != standard_output) {
    if (const int error = try_writing(*options.csv, csv_made)) {
      std::fprintf(stderr, "selvorin-orbit: cannot create the CSV %s: %s\n", options.csv->c_str(),
                   std::strerror(error));
      if (report_made) std::remove(options.report.c_str());
      return false;
    }
  }
  return true;
}

// Closes the report and the CSV: status_cannot_write where a write or a
// close failed, after its message, else `status`.
int closed(const Options& options, selvorin::ReportWriter& report, CsvWriter& csv, int status) {
  const bool report_failed = !report.close() && failed("report", options.report, report.error());
  const bool csv_failed = options.csv && !csv.close() && failed("CSV", *options.csv, csv.error());
  return report_failed || csv_failed ? status_cannot_write : status;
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
  if (!can_write_both(options)) return status_cannot_write;
  selvorin::ReportWriter report;
  if (options.report == standard_output) {
    report.attach(stdout);
  } else if (!report.open(options.report.c_str())) {
    std::fprintf(stderr, "selvorin-orbit: cannot create the report %s: %s\n",
                 options.report.c_str(), std::strerror(report.error()));
    return status_cannot_write;
  }
  CsvWriter csv;
  if (options.csv) {
    if (*options.csv == standard_output) {
      csv.attach(stdout);
    } else if (!csv.open(options.csv->c_str())) {
      std::fprintf(stderr, "selvorin-orbit: cannot create the CSV %s: %s\n", options.csv->c_str(),
                   std::strerror(csv.error()));
      return status_cannot_write;
    }
  }

  if (numbers.method == selvorin::Method::dop853) {
    return closed(options, report, csv, run_adaptive(options, report, csv));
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
  }
  report.summary(searches, numbers.step);
  progress.end();

  return closed(options, report, csv, 0);
}

}  // namespace orbit
