// selvorin-periodic: symmetric periodic orbits, corrected, judged and
// continued into families, in the run's arithmetic.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/standard_streams.hpp"
#include "periodic/options.hpp"
#include "periodic/run.hpp"
#include "selvorin_version.hpp"

namespace {

// Standard output flushed after --help or --version.
int flushed() {
  if (std::fflush(stdout) == 0 || errno == EPIPE) return 0;
  std::fprintf(stderr, "selvorin-periodic: cannot write to standard output: %s\n",
               std::strerror(errno));
  return periodic::status_cannot_write;
}

}  // namespace

int main(int argc, char** argv) {
  if (!common::standard_streams_open("selvorin-periodic")) return periodic::status_cannot_write;
  const auto options = periodic::parse_options(argc, argv);
  if (!options) {
    std::fputs("Try 'selvorin-periodic --help'.\n", stderr);
    return periodic::status_usage;
  }
  if (options->help) {
    std::fputs(periodic::usage_text().c_str(), stdout);
    return flushed();
  }
  if (options->version) {
    std::printf("selvorin-periodic %s\n", selvorin::version);
    return flushed();
  }
  return periodic::run(*options);
}
