// selvorin-orbit: Selvorin's run from another start, mass fraction, step or
// length, with the same arithmetic to the bit; the report, and the state as
// CSV.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/standard_streams.hpp"
#include "orbit/options.hpp"
#include "orbit/orbit.hpp"
#include "selvorin_version.hpp"

namespace {

// Standard output flushed after --help or --version.
int flushed() {
  if (std::fflush(stdout) == 0 || errno == EPIPE) return 0;
  std::fprintf(stderr, "selvorin-orbit: cannot write to standard output: %s\n",
               std::strerror(errno));
  return orbit::status_cannot_write;
}

}  // namespace

int main(int argc, char** argv) {
  if (!common::standard_streams_open("selvorin-orbit")) return orbit::status_cannot_write;
  const auto options = orbit::parse_options(argc, argv);
  if (!options) {
    std::fputs("Try 'selvorin-orbit --help'.\n", stderr);
    return orbit::status_usage;
  }
  if (options->help) {
    std::fputs(orbit::usage_text().c_str(), stdout);
    return flushed();
  }
  if (options->list_systems) {
    std::fputs(systems::list_text().c_str(), stdout);
    return flushed();
  }
  if (options->version) {
    std::printf("selvorin-orbit %s\n", selvorin::version);
    return flushed();
  }
  return orbit::run(*options);
}
