// selvorin-points: the five equilibrium points of the rotating frame for a
// pair of bodies, as a table or CSV, and with --picture the zero-velocity
// curves at their Jacobi constants.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/output_file.hpp"
#include "common/standard_streams.hpp"
#include "equilibria/equilibria.hpp"
#include "numeric/fault.hpp"
#include "points/options.hpp"
#include "points/table.hpp"
#include "selvorin_version.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Flushes standard output; a failure is said on standard error. A reader
// that closed its pipe early (as `| head` does) wanted no more.
bool flushed_stdout() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  if (errno == EPIPE) return true;
  std::fprintf(stderr, "selvorin-points: cannot write to standard output: %s\n",
               std::strerror(errno));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!common::standard_streams_open("selvorin-points")) return points::status_usage;
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const auto options = points::parse_options(argc, argv);
  if (!options) {
    std::fputs("Try 'selvorin-points --help'.\n", stderr);
    return points::status_usage;
  }
  if (options->help) {
    std::fputs(points::usage_text().c_str(), stdout);
    return flushed_stdout() ? 0 : points::status_usage;
  }
  if (options->version) {
    std::printf("selvorin-points %s\n", selvorin::version);
    return flushed_stdout() ? 0 : points::status_usage;
  }
  numeric::arm_fault_traps();
#if defined(_WIN32)
  // LF line ends on every machine, the table's and the CSV's alike.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const auto all = equilibria::points(options->bodies.mu);
  const std::string text = options->csv ? points::csv_text(options->bodies, all)
                                        : points::table_text(options->bodies, all);
  std::fputs(text.c_str(), stdout);
  if (!flushed_stdout()) return points::status_usage;
  return 0;
}
