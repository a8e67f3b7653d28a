#include "selvorin/run.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "numeric/fault.hpp"
#include "selvorin/report.hpp"
#include "selvorin/searches.hpp"

namespace selvorin {

namespace {

// The console's first failure, 0 while none. A closed pipe (the reader quit
// early) is not a failure of the run. After a failure nothing more is
// printed: a console that is a file ends where it broke, with no hole.
int console_error = 0;

// Takes the result of a write to the console.
void note_console(int result) {
  if (result < 0 && console_error == 0) console_error = errno != 0 ? errno : EIO;
}

void progress(std::int16_t i) {
  if (console_error == 0) note_console(std::printf("at i = %d\n", static_cast<int>(i)));
}

void complain(const char* what, int error) {
  std::fprintf(stderr, "selvorin: %s %s: %s\n", what, report_name, std::strerror(error));
}

}  // namespace

void set_mass_fractions() { ::set_mass_fractions(earth_moon_mu); }

void set_initial_state(matrix& BIGX) {
  BIGX.M[1] = 0.0;       // t [time units]
  BIGX.M[2] = start_x;   // x [distance units]
  BIGX.M[3] = start_y;   // y [distance units]
  BIGX.M[4] = start_vx;  // vx [distance units per time unit]
  BIGX.M[5] = start_vy;  // vy [distance units per time unit]
}

int run(const matrix& start) {
  numeric::arm_fault_traps();
#if defined(SIGPIPE)
  // A console closed early must not end the run half way through the report:
  // writes to it fail instead, and the report is finished. (Windows has no
  // such signal: there the write fails anyway.)
  std::signal(SIGPIPE, SIG_IGN);
#endif

  Searches searches;
  set_mass_fractions();

  ReportWriter output;
  if (!output.open(report_name)) {
    complain("cannot create the report", output.error());
    return status_report_failed;
  }
  matrix BIGX = start;
  output.header();

  for (std::int16_t i = 1; i <= steps; ++i) {
    rk(state_slots, BIGX, step_size, 1);
    update_searches(searches, i, BIGX);
    if (i % trace_interval == 0) {
      progress(i);
      output.trace_row(i, BIGX.M[2], BIGX.M[3]);
    }
  }

  output.summary(searches);
  if (!output.close()) {
    complain("cannot write the report", output.error());
    return status_report_failed;
  }

  if (console_error == 0) note_console(std::fputs("Program done.\n", stdout));
  if (console_error == 0 && std::fflush(stdout) != 0) console_error = errno != 0 ? errno : EIO;
  (void)std::getchar();  // the wait for one key; returns at once at end of input

  if (console_error != 0 && console_error != EPIPE) {
    std::fprintf(stderr, "selvorin: cannot write to standard output: %s\n",
                 std::strerror(console_error));
    return status_console_failed;
  }
  return 0;
}

}  // namespace selvorin
